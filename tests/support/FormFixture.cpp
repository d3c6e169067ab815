#include "FormFixture.h"

#include <QCloseEvent>
#include <QPushButton>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/Clipboard.h"

namespace tavorin::testing {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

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
        form_->Updating = true;
        form_.reset();
    }
}

TForm1& FormFixture::Start()
{
    form_ = std::make_unique<TForm1>(home.Dir());
    form_->resize(930, 570);
    form_->show();
    return *form_;
}

void FormFixture::Close() { form_->close(); }

void FormFixture::Search(const QString& clipboardText)
{
    platform::SetClipboardText(clipboardText);
    form_->BtnGo->click();
}

}  // namespace tavorin::testing
