#pragma once
// File-to-file conversions between the SPS revisions and UKOOA P1/90, record by record, without
// loading the files. Each returns false when a file cannot be opened or written; a new output
// (append false) replaces its target only once it has been written whole.
#include <string>
#include <vector>

namespace Domain::SPS {

// Points whose numbers the 6-column P1/90 point field cannot hold (they would fall on another
// point's number) are still written and listed, as "line <name> point <number>", in
// `unrepresentable` when given; the message sink warns about them.
bool ConvertSPS1ToP190(const std::string& input, const std::string& output, bool append,
                       std::vector<std::string>* unrepresentable = nullptr);
bool ConvertSPS21ToP190(const std::string& input, const std::string& output, bool append,
                        std::vector<std::string>* unrepresentable = nullptr);
// Line numbers are taken from characters start to start + length - 1 of the 16-character line
// names, with the source settings for source lines and the receiver settings for receiver lines.
bool ConvertSPS1ToSPS21(const std::string& input, const std::string& output, bool append, int sourceStart,
                        int sourceLength, int receiverStart, int receiverLength);
// Position records go to the base path with ".s01" (".r01" when the first is a "G" record),
// receiver groups to ".r01" (".r02" when the positions took ".r01"). recordTypes is upper-cased;
// outputBase gets the name of the last file opened.
bool ConvertP190ToSPS(const std::string& input, std::string& outputBase, std::string& recordTypes, bool append);

}  // namespace Domain::SPS
