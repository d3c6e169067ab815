#pragma once
// Reading the result view of the real window in the terms a user sees.
#include <QComboBox>
#include <QTabWidget>
#include <string>
#include <vector>

#include "platform/Cp932Codec.h"
#include "platform/RichPane.h"
#include "platform/StringGrid.h"
#include "support/WindowDriver.h"

namespace tavorin::testing {

// H1..H5: distinct 32-digit Winny hashes; S1: a 40-digit Share hash.
inline const std::string kH1 = "0123456789abcdef0123456789abcdef";
inline const std::string kH2 = "11111111111111111111111111111111";
inline const std::string kH3 = "22222222222222222222222222222222";
inline const std::string kH4 = "44444444444444444444444444444444";
inline const std::string kS1 = "3333333333333333333333333333333333333333";

inline std::string Cp(const char* utf8) { return platform::Cp932FromUtf8(utf8); }

// A post header line by the default post header rule.
inline std::string Header(int number)
{
    return std::to_string(number) + " 名前：名無しさん 投稿日：2006/01/01 ID:abc\n";
}

// The same header line without its line end, as a pane shows it.
inline std::string Head(int number)
{
    std::string h = Header(number);
    h.pop_back();
    return h;
}

// A pane's text in UTF-8.
inline std::string PaneText(const RichPane* pane)
{
    return platform::FromCp932(pane->Text()).toStdString();
}

// Three Winny hashes in two posts and one Share hash.
inline std::string ThreeWinnyOneShare()
{
    return Header(1) + "a.avi 100 " + kH1 + "\n" + "作品 第01話.avi 123,456 AbCdEfGhIj " + kH2 +
           "\n" + Header(10) + "c.avi 300 " + kH3 + "\n" + "d.zip 400 " + kS1 + "\n";
}

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// One column of the data rows, as UTF-8.
inline std::vector<std::string> Column(const StringGrid* grid, int col)
{
    return WindowDriver::column(grid, col);
}

inline std::string Caption(const WindowDriver& form, QWidget* page)
{
    return form.tabCaption(page);
}

inline std::vector<std::string> Items(const QComboBox* box)
{
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
}

using Strings = std::vector<std::string>;

}  // namespace tavorin::testing
