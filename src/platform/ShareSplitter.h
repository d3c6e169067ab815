#pragma once
// A splitter of two widgets that can hold the last one's share of the room
// through every resize, so that a window grown or maximised gives both the
// same proportions rather than all the new room to one of them.
#include <QSplitter>
#include <functional>

namespace tavorin::platform {

class ShareSplitter : public QSplitter {
    Q_OBJECT
public:
    // Shares are parts of kWhole.
    static constexpr int kWhole = 10000;

    ShareSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The last widget's share to hold from now on (0 to kWhole); -1 holds
    // none, and the sizes follow QSplitter's own rules.
    void HoldShare(int share);
    int HeldShare() const { return share_; }
    // The last widget's share as the sizes stand; -1 while there is no room
    // or a widget is hidden.
    int ShareNow() const;

    // After the user moved the handle, with the share it left.
    std::function<void(int share)> OnMoved;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ApplyShare();
    int share_ = -1;
};

}  // namespace tavorin::platform
