/*
 * Runs the main window on a temporary home for tests. Start builds and shows the window, Search
 * and Close act on it, and Restart swaps it for a new one on the same home. Whatever uses the
 * window needs Start first, as that call fills form_.
 */
#include "FormFixture.h"

#include <QCloseEvent>
#include <QPushButton>
#include <stdexcept>

#include "support/WindowDriver.h"

namespace tavorin::testing {

TempHome::TempHome()
{
    if (!tmp_.isValid()) throw std::runtime_error("no temporary directory");
    dir_ = tmp_.path().toStdString() + "/";
}

std::string TempHome::PrepareDownloadList(const std::string& bytes)
{
    const std::string list = Path("download.txt");
    WriteBytes(list, bytes);
    WriteBytes(Path("Tavorin.INI"), "[Main]\r\nDFileName=" + list + "\r\n");
    return list;
}

FormFixture::FormFixture() = default;

FormFixture::~FormFixture()
{
    if (form_) {
        WindowDriver(*form_).updating() = true;
        form_.reset();
    }
}

app::MainWindow& FormFixture::Start()
{
    form_ = std::make_unique<app::MainWindow>(home.Dir());
    if (sizeOnStart) form_->resize(930, 570);
    form_->show();
    return *form_;
}

void FormFixture::Close() { form_->close(); }

app::MainWindow& FormFixture::Restart()
{
    // Close leaves the object alive. Without the reset below, Start would construct the second
    // window before its assignment freed the first.
    Close();
    WindowDriver(*form_).updating() = true;
    form_.reset();  // its lock of the home goes with it
    return Start();
}

void FormFixture::Search(const QString& clipboardText)
{
    WindowDriver(*form_).search(clipboardText);
}

}  // namespace tavorin::testing
