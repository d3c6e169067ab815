#include "platform/Guard.h"

#include <exception>
#include <new>

#include "base/Error.h"
#include "platform/Dialogs.h"

namespace tavorin::platform {
namespace {

QString TextOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const base::Error& e) {
        return QString::fromUtf8(e.what());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("メモリが足りません。");
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        return what.isEmpty() ? DescribeUnknownError() : what;
    } catch (...) {
        return DescribeUnknownError();
    }
}

}  // namespace

QString DescribeUnknownError() { return QStringLiteral("予期しないエラーが発生しました。"); }

bool Guarded(QWidget* owner, const std::function<void()>& body)
{
    std::exception_ptr error;
    try {
        body();
        return true;
    } catch (...) {
        error = std::current_exception();
    }
    // Showing the message can fail too (no memory, a scripted box that
    // throws); even then nothing may travel on into Qt.
    try {
        Dialogs().Message(owner, TextOf(error), MsgIcon::Error);
    } catch (...) {
    }
    return false;
}

}  // namespace tavorin::platform
