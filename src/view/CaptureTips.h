#pragma once
// Which thread a row came from: a table of the captures the rows name, each
// with its thread's title read once, when a tip first asks for it. A row
// keeps nothing more than the capture name its result line already holds.
#include <QString>
#include <map>
#include <string>
#include <string_view>

namespace tavorin::view {

class CaptureTips {
public:
    // tempDir holds the captures (native, ending with "/"); headerRule is the
    // post header rule (CP932), read at each look-up.
    CaptureTips(std::string tempDir, const std::string& headerRule);

    // The tip of a row of the capture (its bare name): the thread's title,
    // the capture's name and the time it was taken. Empty for an empty name.
    QString TipOf(const std::string& capture);
    // The captures may be replaced (a saved set is loaded): read them again.
    void Forget() { titles_.clear(); }

    // The title of a capture's text: the last line with text before the
    // first post header (a copied thread and an opened page both begin with
    // the thread's title); empty when the text begins with a post. Reads at
    // most kHeadLines lines.
    static std::string TitleOf(const std::string& path, std::string_view headerRule);
    static constexpr int kHeadLines = 2000;

private:
    std::string tempDir_;
    const std::string& headerRule_;
    std::map<std::string, std::string, std::less<>> titles_;  // CP932, by capture
};

}  // namespace tavorin::view
