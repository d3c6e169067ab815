#include "view/PostViewer.h"

#ifdef _WIN32
#include "base/PathWin32.h"
#else
#include <sys/stat.h>
#endif

#include <QColor>
#include <QFrame>
#include <QScopeGuard>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/TextFile.h"
#include "platform/Cp932Codec.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "settings/Settings.h"
#include "text/PostExtract.h"
#include "text/PostIndex.h"
#include "text/ResultColumns.h"
#include "text/TextFields.h"
#include "view/ShownPosts.h"

namespace tavorin::view {

namespace p = tavorin::platform;
using p::RichPane;

namespace {

const QColor kWarningColor(0xFF, 0x00, 0x00);  // red
const QColor kHeaderColor(0x00, 0x00, 0xFF);   // blue
const QColor kFileColor(0x00, 0x80, 0x80);     // teal
const QColor kHashColor(0x80, 0x00, 0x00);     // maroon

// A capture is a bare name inside TEMP; a hand-edited saved set must not make
// the viewer read a file elsewhere.
std::string CapturePath(const std::string& tempDir, const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name == "." || name == "..") {
        throw base::Error("キャプチャファイルの名前が正しくありません: " +
                          p::NativePathFromCp932(name));
    }
    return tempDir + p::NativePathFromCp932(name);
}

// The captures' indexes kept: the rows a rebuild selects may be of several
// captures, but a few big ones are all that memory should hold for them
// (the newest is always kept).
constexpr std::size_t kKeptIndexes = 8;
constexpr std::size_t kKeptIndexBytes = std::size_t{256} << 20;

// What tells whether a capture is still the file its kept index was read
// from. Size and modification time alone do not: a file written within one
// tick of the file system's clock can get the time of the one it replaces (a
// saved set loaded just after a search of the same second and length), and a
// copy that keeps the time (a restore, rsync -t) brings an old one. A
// replacement is a new file, made while the old one still stood; an edit in
// place, or a time set back, moves the change time, which no one can set.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t writtenNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

#ifdef _WIN32
// false for a path that cannot be examined or is no regular file. The volume
// and file index stand for device and inode; times come in 100 ns units.
bool StampOf(const std::string& path, FileStamp& stamp)
{
    std::wstring wide;
    if (!base::win32::Widen(path, wide)) return false;
    const HANDLE file = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    const bool ok = ::GetFileType(file) == FILE_TYPE_DISK &&
                    ::GetFileInformationByHandle(file, &info) &&
                    ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    ::CloseHandle(file);
    if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    stamp.size =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    stamp.writtenNs = static_cast<std::int64_t>(basic.LastWriteTime.QuadPart) * 100;
    stamp.changedNs = static_cast<std::int64_t>(basic.ChangeTime.QuadPart) * 100;
    return true;
}
#else
std::int64_t Nanoseconds(const struct timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// false for a path that cannot be examined or is no regular file.
bool StampOf(const std::string& path, FileStamp& stamp)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.writtenNs = Nanoseconds(st.st_mtim);
    stamp.changedNs = Nanoseconds(st.st_ctim);
    return true;
}
#endif

}  // namespace

struct PostViewer::KeptIndex {
    std::string path;
    FileStamp stamp;
    std::string headerRule;
    std::shared_ptr<const text::PostIndex> index;
};

PostViewer::PostViewer(const PostViewerWidgets& widgets, const settings::Settings& settings,
                       std::string tempDir, const bool& updating)
    : w_(widgets), settings_(settings), tempDir_(std::move(tempDir)), updating_(updating)
{
    // Qt's event loop cannot carry an exception: a tip that cannot be made
    // is no tip.
    for (RichPane* pane : {w_.left, w_.right}) {
        pane->OnByteTip = [this, pane](std::size_t offset) {
            try {
                return TipAt(pane, offset);
            } catch (const std::exception&) {
                return RichPane::ByteTip{};
            }
        };
        pane->OnByteDoubleClick = [this, pane](std::size_t offset) {
            try {
                return FollowAnchor(pane, offset);
            } catch (const std::exception&) {
                return false;
            }
        };
    }
}

PostViewer::~PostViewer()
{
    for (RichPane* pane : {w_.left, w_.right}) {
        pane->OnByteTip = nullptr;
        pane->OnByteDoubleClick = nullptr;
    }
}

void PostViewer::Clear()
{
    shown_.reset();
    w_.left->Clear();
    w_.right->Clear();
}

void PostViewer::SettingsChanged()
{
    if (!shown_ || !shownGrid_) return;
    const text::AnchorRule rule =
        settings_.wideAnchors ? text::AnchorRule::Wide : text::AnchorRule::Plain;
    if (rule != shownRule_) Show(*shownGrid_);
}

void PostViewer::Show(const p::StringGrid& grid)
{
    if (updating_) return;
    Clear();
    if (w_.panel->isHidden()) return;

    const int r = grid.Row();
    const std::string number(grid.Cell(text::kPostCol, r));
    // "000": the hash stood before the first header line of its capture.
    if (number.empty() || number == "000") return;
    const std::string fileName(grid.Cell(text::kFileCol, r));
    const std::string hash(grid.Cell(text::kHashCol, r));

    // The user sees only finished panes; they come back however this ends.
    w_.left->hide();
    w_.right->hide();
    const auto showPanes = qScopeGuard([this] {
        w_.left->show();
        w_.right->setVisible(w_.right->LineCount() > 0);
    });

    const text::AnchorRule rule =
        settings_.wideAnchors ? text::AnchorRule::Wide : text::AnchorRule::Plain;
    auto shown = std::make_unique<ShownPosts>(Read(
        number, hash, CapturePath(tempDir_, std::string(grid.Cell(text::kCaptureCol, r))), rule));
    const text::PostLists& lists = shown->lists;
    for (const std::string& text : lists.selectedTexts) w_.left->AddLines(text);
    for (const std::string& text : lists.answerTexts) w_.right->AddLines(text);
    shown->left.SetPaneText(w_.left->Text());
    shown->right.SetPaneText(w_.right->Text());
    leftRevision_ = w_.left->Revision();
    rightRevision_ = w_.right->Revision();
    shown_ = std::move(shown);
    shownGrid_ = &grid;
    shownRule_ = rule;

    if (settings_.colouring) {
        // Later colourings win where two overlap: headers over warning words,
        // the file name and the hash over both. Each pane is laid out once,
        // after all of them.
        RichPane::ColoringScope leftColoring(w_.left);
        RichPane::ColoringScope rightColoring(w_.right);
        for (RichPane* pane : {w_.left, w_.right}) {
            std::string words = settings_.warningWords;
            while (!words.empty()) HighlightWord(pane, text::PopWord(words), kWarningColor);
        }
        w_.left->ShowBothScrollBars();
        // A pane may hold thousands of posts of one hash: its headers are
        // found in one pass and coloured in one edit, not one of each per
        // header.
        HighlightHeaders(w_.left, lists.selectedHeaders);
        HighlightHeaders(w_.right, lists.answerHeaders);
        for (RichPane* pane : {w_.left, w_.right}) {
            HighlightWord(pane, fileName, kFileColor);
            HighlightWord(pane, hash, kHashColor);
        }
    }
    w_.left->ScrollLines(-w_.left->LineCount());
    w_.right->ScrollLines(-w_.right->LineCount());
}

std::shared_ptr<const text::PostIndex> PostViewer::IndexOf(const std::string& path)
{
    FileStamp stamp;
    const bool stamped = StampOf(path, stamp);
    const auto same = [&](const KeptIndex& k) { return k.path == path; };
    const auto it = std::find_if(keptIndexes_.begin(), keptIndexes_.end(), same);
    if (it != keptIndexes_.end()) {
        if (stamped && it->stamp == stamp && it->headerRule == settings_.postHeaderRule) {
            std::rotate(it, it + 1, keptIndexes_.end());
            return keptIndexes_.back().index;
        }
        keptIndexes_.erase(it);
    }
    // A file that cannot be examined is read as before, which says why.
    auto index = std::make_shared<const text::PostIndex>(base::ReadWholeFile(path),
                                                         settings_.postHeaderRule);
    if (!stamped) return index;
    keptIndexes_.push_back({path, stamp, settings_.postHeaderRule, index});
    std::size_t bytes = 0;
    for (const KeptIndex& k : keptIndexes_) bytes += k.index->Bytes().size();
    while (keptIndexes_.size() > 1 &&
           (keptIndexes_.size() > kKeptIndexes || bytes > kKeptIndexBytes)) {
        bytes -= keptIndexes_.front().index->Bytes().size();
        keptIndexes_.erase(keptIndexes_.begin());
    }
    return index;
}

ShownPosts PostViewer::Read(const std::string& number, const std::string& hash,
                            const std::string& path, text::AnchorRule rule)
{
    std::shared_ptr<const text::PostIndex> index;
    if (lastRead_ && number == lastNumber_ && hash == lastHash_ && path == lastPath_ &&
        rule == lastRule_) {
        index = IndexOf(path);
        if (index == lastRead_->index) return *lastRead_;
    }
    ShownPosts shown = ShownPostsFromIndex(
        number, hash, [&] { return index ? index : IndexOf(path); }, settings_.postHeaderRule,
        rule);
    lastRead_ = std::make_shared<const ShownPosts>(shown);
    lastNumber_ = number;
    lastHash_ = hash;
    lastPath_ = path;
    lastRule_ = rule;
    return shown;
}

std::shared_ptr<const text::PostIndex> PostViewer::ShownIndex() const
{
    return shown_ ? shown_->index : nullptr;
}

const PaneSource* PostViewer::SourceOf(const RichPane* pane) const
{
    // A pane emptied or filled since (by another command) is not this fill.
    if (!shown_) return nullptr;
    if (pane == w_.left && pane->Revision() == leftRevision_) return &shown_->left;
    if (pane == w_.right && pane->Revision() == rightRevision_) return &shown_->right;
    return nullptr;
}

RichPane::ByteTip PostViewer::TipAt(const RichPane* pane, std::size_t offset) const
{
    const PaneSource* source = SourceOf(pane);
    if (!source) return {};
    const std::string& text = pane->Text();
    const std::size_t line = source->LineOfByte(offset);
    if (line == text::PostIndex::npos) return {};
    RichPane::ByteTip tip;
    if (const text::AnchorSpan* anchor = AnchorAtPaneByte(*shown_, *source, text, offset)) {
        tip.offset = source->lineStart[line] + anchor->offset;
        tip.length = anchor->length;
        tip.text = text::AnchorTooltip(*shown_->index, shown_->index->RangesOf(*anchor));
        return tip;
    }
    const std::size_t start = source->lineStart[line];
    const std::string_view lineText = std::string_view(text).substr(start, source->lineBytes[line]);
    const std::string_view hash = HashTokenAt(lineText, offset - start);
    if (hash.empty()) return {};
    tip = HashTip(hash);
    tip.offset = static_cast<std::size_t>(hash.data() - text.data());
    tip.length = hash.size();
    return tip;
}

RichPane::ByteTip PostViewer::HashTip(std::string_view hash) const
{
    RichPane::ByteTip tip;
    if (!shownGrid_) return tip;
    const p::StringGrid& grid = *shownGrid_;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.Cell(text::kHashCol, r) != hash) continue;
        const std::string_view trip = grid.Cell(text::kTripCol, r);
        tip.text = p::Cp932FromUtf8("ファイル名：") + std::string(grid.Cell(text::kFileCol, r)) +
                   "\r\n" + p::Cp932FromUtf8("サイズ：") +
                   text::ReplaceAll(grid.Cell(text::kSizeCol, r), ".", ",") + "\r\n" +
                   p::Cp932FromUtf8("トリップ：") +
                   (trip.empty() ? p::Cp932FromUtf8("なし") : std::string(trip));
        break;
    }
    return tip;
}

bool PostViewer::FollowAnchor(const RichPane* pane, std::size_t offset)
{
    const PaneSource* source = SourceOf(pane);
    if (!source) return false;
    const text::AnchorSpan* anchor = AnchorAtPaneByte(*shown_, *source, pane->Text(), offset);
    if (!anchor) return false;
    const PaneSource* left = SourceOf(w_.left);
    if (!left) return true;
    const auto& posts = shown_->index->Posts();
    // The first range with a post in the left pane decides; within it the
    // lowest number.
    for (const text::PostRange& range : shown_->index->RangesOf(*anchor)) {
        std::size_t best = text::PostIndex::npos;
        for (std::size_t k = 0; k < left->posts.size(); ++k) {
            const text::PostIndex::Post& post = posts[left->posts[k]];
            if (!post.hasHeader || post.number < range.first || post.number > range.last) continue;
            if (best == text::PostIndex::npos || post.number < posts[left->posts[best]].number)
                best = k;
        }
        if (best != text::PostIndex::npos && best < left->postLine.size() &&
            left->postLine[best] < left->lineStart.size()) {
            w_.left->ScrollToByte(left->lineStart[left->postLine[best]]);
            return true;
        }
    }
    return true;
}

void PostViewer::HighlightHeaders(RichPane* pane, const std::vector<std::string>& headers)
{
    const std::vector<text::Occurrence> found = text::FindOccurrencesOfEach(pane->Text(), headers);
    if (!found.empty()) {
        RichPane::ColoringScope scope(pane);
        for (const text::Occurrence& o : found) pane->ColorBytes(o.offset, o.length, kHeaderColor);
    }
    if (std::any_of(headers.begin(), headers.end(),
                    [](const std::string& h) { return !h.empty(); }))
        pane->ScrollCaretIntoView();
}

void PostViewer::HighlightWord(RichPane* pane, const std::string& word, const QColor& color)
{
    if (word.empty()) return;
    // Every occurrence is coloured, however many: the table grows with them.
    std::vector<std::size_t> offsets;
    if (text::FindAllOccurrences(pane->Text(), word, offsets) > 0) {
        RichPane::ColoringScope scope(pane);
        for (std::size_t offset : offsets) pane->ColorBytes(offset, word.size(), color);
    }
    pane->ScrollCaretIntoView();
}

}  // namespace tavorin::view
