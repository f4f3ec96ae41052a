#pragma once
// What the database window's contents tree shows of the in-memory SPS store: the four categories,
// their files and lines, the order of files and lines and the image that tells saved from unsaved.
// Nodes name their file and line by position in the store, never by address: the store's line
// lists grow and shrink while the window is open.
#include "project/OpenProjectState.h"

#include <string>
#include <vector>

namespace Domain::SPS {
class TFileData;
class TLineData;
}  // namespace Domain::SPS

namespace Database {

// The images of the tree.
inline constexpr int ImageLine = 0;
inline constexpr int ImageModified = 1;
inline constexpr int ImageSaved = 2;

inline constexpr int CategoryCount = App::SPS_FILE_KIND_COUNT;
// Root captions after "Header", in category order.
extern const char* const CategoryNames[CategoryCount];

enum class SortOrder { Default, Time, Sequence, Number };

// -1, 0 or 1: whether a goes before, with or after b.
int CompareLines(const Domain::SPS::TLineData& a, const Domain::SPS::TLineData& b, SortOrder order);
int CompareFiles(const Domain::SPS::TFileData& a, const Domain::SPS::TFileData& b, SortOrder order);

// A real as the grids show such numbers: no trailing zeros, no point for whole numbers.
std::string ShortestNumber(double value);

struct ContentsLine {
    int line = 0;
    std::string text;
    int image = ImageLine;
};
struct ContentsFile {
    int file = 0;
    std::string text;
    int image = ImageSaved;
    std::vector<ContentsLine> lines;
};
struct ContentsCategory {
    std::string text;
    int image = ImageSaved;
    std::vector<ContentsFile> files;
};

// The categories in order. Lines are sorted by the order; files too when sortFiles is set, else
// they keep their place in the store.
std::vector<ContentsCategory> BuildContents(App::OpenProjectState& state, SortOrder order, bool sortFiles);

// Files of a category in the store, and one of them (null past the count).
int FileCount(App::OpenProjectState& state, int category);
Domain::SPS::TFileData* FileAt(App::OpenProjectState& state, int category, int file);
Domain::SPS::TLineData* LineAt(App::OpenProjectState& state, int category, int file, int line);

// Some file of the store holds edits that its disk copy lacks.
bool HoldsUnsavedFiles(App::OpenProjectState& state);

}  // namespace Database
