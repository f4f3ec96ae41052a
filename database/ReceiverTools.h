#pragma once
// Tools that repair the points of one line in place: receivers inserted at a regular number step,
// receivers moved along their line, killed points placed again between their live neighbours,
// re-shot source points given distinct indexes, and line numbers moved by an increment.
#include <cstdint>
#include <string>
#include <vector>

namespace Domain::SPS {
class TFileData;
class TLineData;
}  // namespace Domain::SPS

namespace Database {

// Between every two neighbouring points (as the line held them) new points at the whole-number
// step |increment|, spread evenly: number, position and attributes interpolated, every other field
// copied from the first of the two, index 1. The line is sorted afterwards. Returns the points made.
int InterpolateReceivers(Domain::SPS::TLineData& line, double increment);

// Every point moved by shift along the line, towards increasing point numbers. A line whose points
// all share one number has no direction and stays. Returns whether the line moved.
bool ShiftReceivers(Domain::SPS::TLineData& line, double shift);

// Each killed point placed between the nearest live points of its index before and after it, by
// point number: position and attributes interpolated, the code of the point before. A point whose
// two neighbours share one number has no place between them and stays. Returns the points moved.
int InterpolateKilledPoints(Domain::SPS::TLineData& line, const std::vector<std::string>& killedCodes,
                            const std::vector<std::int32_t>& killedIndexes);

// Re-shot source points: the shots of one point number on one line number (over every given file),
// in time order, get the indexes i, i + 1, i + 2 ... from the first shot's index i, wherever the
// lines lie. One text per changed index; the files of changed lines are marked unsaved.
std::vector<std::string> AutoIndexSourcePoints(const std::vector<Domain::SPS::TFileData*>& files);

// The line number plus the increment, written into the name at the line-number columns of its
// file. False, nothing changed, when the new number does not fit those columns.
bool RenumberLine(Domain::SPS::TLineData& line, double increment);

}  // namespace Database
