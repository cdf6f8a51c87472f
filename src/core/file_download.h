#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game {

class LocalFiles;
class View;

// One row of the asset list `loadfiles`.
struct DownloadFileRecord {
    std::int64_t id = 0;
    std::string dir;
    std::string name;
    std::int64_t modified = 0;
};

// Brings the device's copy of one group of downloaded files up to date: the
// rows of the tags changed since the last completed download, fetched ten at
// a time behind a progress window, then onDone. Tag 2 (music) asks first;
// declining calls onDone without a download. A failure ends in an alert and
// the title, and onDone is not called. A single tag is sent as "tag=N", a
// list as "tag IN(...)".
void networkFileDL(View& view, int tag, std::function<void()> onDone = nullptr);
void networkFileDL(View& view, std::vector<int> tags, std::function<void()> onDone = nullptr);

// The shown percentage of rows taken: one decimal at most, kept in 0-100.
double downloadPercent(std::int64_t indexMax, std::int64_t index);
// "12.5/100%", "40/100%".
std::string downloadPercentText(double percent);
// Where a row is stored below the documents folder (Android keeps images
// under their name plus ".txt"); nothing when the row's folder or name would
// leave the documents folder.
std::optional<std::string> downloadStoredPath(const DownloadFileRecord& row, bool android);

// Every file counts as changed at the next download of each kind.
void resetDownloadKeys(LocalFiles& files);

// The local file keys of a kind of download.
std::string loadfilesTimeKey(bool music);
std::string loadfilesCheckKey(bool music);

}  // namespace game
