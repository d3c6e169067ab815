#include "view/CaptureTips.h"

#include <QDateTime>
#include <QFileInfo>

#include "base/TextFile.h"
#include "platform/Cp932Codec.h"
#include "platform/Utf8.h"
#include "text/PostHeader.h"

namespace tavorin::view {

namespace {

using platform::U;

// Only half-width and full-width spaces and tabs.
bool Blank(std::string_view line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ' || line[i] == '\t') continue;
        if (line.substr(i, 2) != "\x81\x40") return false;
        ++i;
    }
    return true;
}

// A capture is named by the clock when it was taken (YYYYMMDDHHNNSS.TXT);
// one of another name (an older saved set) tells its time by its file.
QDateTime TakenAt(const std::string& capture, const std::string& path)
{
    const QString name =
        QString::fromLatin1(capture.data(), static_cast<qsizetype>(capture.size()));
    const QDateTime named = QDateTime::fromString(name.left(14), QStringLiteral("yyyyMMddHHmmss"));
    if (name.size() == 18 && name.endsWith(QStringLiteral(".TXT"), Qt::CaseInsensitive) &&
        named.isValid())
        return named;
    return QFileInfo(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())))
        .lastModified();
}

}  // namespace

CaptureTips::CaptureTips(std::string tempDir, const std::string& headerRule)
    : tempDir_(std::move(tempDir)), headerRule_(headerRule)
{
}

std::string CaptureTips::TitleOf(const std::string& path, std::string_view headerRule)
{
    const text::WordRule rule(headerRule);
    base::TextFileReader reader(path);
    std::string line;
    std::string title;
    for (int n = 0; n < kHeadLines && reader.ReadLine(line); ++n) {
        if (rule.PostNumberOf(0, line) != 0) return title;
        if (!Blank(line)) title = line;
    }
    // No post within the head: nothing there is known to be a title.
    return std::string();
}

QString CaptureTips::TipOf(const std::string& capture)
{
    if (capture.empty()) return QString();
    const std::string path = tempDir_ + capture;
    auto known = titles_.find(capture);
    if (known == titles_.end()) {
        std::string title;
        // A capture gone or unreadable has no title; the tip still names it.
        try {
            title = TitleOf(path, headerRule_);
        } catch (const std::exception&) {
        }
        known = titles_.emplace(capture, std::move(title)).first;
    }
    QString tip;
    if (!known->second.empty()) tip = platform::FromCp932(known->second) + QLatin1Char('\n');
    tip += U("取込みファイル: ") + platform::FromCp932(capture);
    const QDateTime taken = TakenAt(capture, path);
    if (taken.isValid())
        tip += U("\n取込み日時: ") + taken.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return tip;
}

}  // namespace tavorin::view
