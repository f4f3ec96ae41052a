#pragma once
// File-to-file conversions between the SPS revisions and UKOOA P1/90, record by record, without
// loading the files. Each returns false when a file cannot be opened or written; a new output
// (append false) replaces its target only once it has been written whole.
#include "domain/SPSReadHooks.h"

#include <functional>
#include <string>
#include <vector>

namespace Domain::SPS {

// What a caller asks of a conversion and hears back from it.
struct ConversionIO {
    // Asked before a new output replaces a file that exists; false keeps that file, and the
    // conversion ends without writing anything (Kept names it). None: replace.
    std::function<bool(const std::string& path)> MayReplace;
    // Why the conversion failed: the file it could not read or write, and the reason.
    std::string Error;
    // The existing output kept at the question.
    std::string Kept;
    // P1/90 to SPS, while MayReplace is asked about an output: the stored point attributes
    // (indexes of a point's attributes) its records will give; the others stay blank.
    std::vector<int> OutputAttributes;
    // The run's stop, looked at every few thousand records and once more before a new output is put
    // under its name: a stop ends the conversion there (false, and Stop says Stopped) with every
    // target as it was. An appending conversion is not stopped. None: never stopped.
    StopLook* Stop = nullptr;
    // SPS to P1/90: points whose numbers the 6-column P1/90 point field cannot hold (they would fall
    // on another point's number), still written, as "line <name> point <number>".
    std::vector<std::string> Unrepresentable;
    // SPS 1.0 to 2.1: the line names (trimmed, in the order met) in which no number stands at the
    // position given, for source and receiver positions; and how many lines each position was
    // applied to.
    std::vector<std::string> UnreadSourceLines, UnreadReceiverLines;
    int SourceLines = 0, ReceiverLines = 0;
};

// The P1/90 conversions warn through the message sink about unrepresentable points.
bool ConvertSPS1ToP190(const std::string& input, const std::string& output, bool append, ConversionIO* io = nullptr);
bool ConvertSPS21ToP190(const std::string& input, const std::string& output, bool append, ConversionIO* io = nullptr);
// Line numbers are taken from characters start to start + length - 1 of the 16-character line
// names, with the source settings for source lines and the receiver settings for receiver lines.
// A line whose characters there hold no number gets 0.00 and is listed; when no line of a position
// has one, the conversion fails and writes nothing.
bool ConvertSPS1ToSPS21(const std::string& input, const std::string& output, bool append, int sourceStart,
                        int sourceLength, int receiverStart, int receiverLength, ConversionIO* io = nullptr);
// Position records go to the base path with ".s01" (".r01" when the first is a "G" record),
// receiver groups to ".r01" (".r02" when the positions took ".r01"). recordTypes is upper-cased;
// outputBase gets the name of the last file opened.
bool ConvertP190ToSPS(const std::string& input, std::string& outputBase, std::string& recordTypes, bool append,
                      ConversionIO* io = nullptr);

}  // namespace Domain::SPS
