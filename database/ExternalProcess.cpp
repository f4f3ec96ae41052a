/*
 * Checks the parameters of an external process before it runs and keeps them in an INI file beside
 * the project, a separate one for each mode. Constructing an ExternalProcessParmsFile with a base
 * path first tries to turn the mode's binary record into that INI file, through the same Write
 * that ordinary saving uses. Read and Write then work on the path that FilePath derives from the
 * base path and the mode, and both give up when it is empty. They must agree on section, key and
 * type, since a key that only one of them knows is silently lost.
 */
#include "database/ExternalProcess.h"

#include "app/IniSettings.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "database/BinaryFields.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Domain {

namespace {

// Section names in the parameter file. Renaming one would leave the values in existing files
// unfound, so Read would fall back to its defaults.
constexpr const char* Data = "ExternalData";
constexpr const char* Process = "ExternalProcess";

}  // namespace

// Returns the message of the first rule broken, so the order of the tests decides what the user
// sees: in mode 2 with the tide correction on, a missing data file is reported before a bad
// velocity.
std::string CheckExprocParms(const ExprocParms& parms, std::int32_t mode) {
    // Written as !(v > 0.0) so that a velocity that is not a number fails along with 0 and
    // negative ones.
    const bool velocities = mode == TideCorrectionMode && parms.ApplyVelocityCorrection &&
                            (!(parms.ExistingVelocity > 0.0) || !(parms.NewVelocity > 0.0));
    // The corrections of mode 2 need the data file only for the tide.
    if (mode == TideCorrectionMode && !parms.ApplyTideCorrection)
        return velocities ? "Velocities must be greater than 0" : "";
    // With an error code the file test does not throw; a path that cannot be examined counts as no
    // file.
    std::error_code ec;
    if (Utils::Trim(parms.DataFilePath).empty() || !std::filesystem::is_regular_file(parms.DataFilePath, ec))
        return "Data file does not exist:\n\n" + parms.DataFilePath;
    // A negative number means nothing is selected; 0 is an accepted choice here and for the
    // operation.
    if (mode == ImportDataMode && parms.Attribute < 0)
        return "Select attribute";
    if (mode == ImportDataMode && parms.Operation < 0)
        return "Select Operation";
    if (mode == ImportBathymetryMode && parms.SearchRadius < 1)
        return "Search radius must be greater than 1";
    if (velocities)
        return "Velocities must be greater than 0";
    return {};
}

ExternalProcessParmsFile::ExternalProcessParmsFile(std::int32_t mode, std::string basePath)
    : mode_(mode), basePath_(std::move(basePath)) {
    // The conversion builds both paths from mode_ and basePath_, so it must run after they are
    // set. Its result is not kept; a caller learns from Read whether there is a file.
    if (!Utils::Trim(basePath_).empty())
        ConvertOldFile();
}

std::string ExternalProcessParmsFile::OldFilePath() const {
    static const char* const extensions[] = {"edp", "ebp", "edt"};
    // The mode test keeps the index inside the table of extensions; an unknown mode gets an empty
    // path, which ConvertOldFile takes as nothing to convert.
    if (Utils::Trim(basePath_).empty() || mode_ < 0 || mode_ > 2)
        return {};
    return Utils::ChangeFileExtension(basePath_, extensions[mode_]);
}

// Changes a copy, matching case exactly, and lets other letters through: "iii" becomes "ppp" in
// mode 0, and "HHMM" becomes "hhmm" in mode 1.
std::string ExternalProcessParmsFile::ConvertFormatLetters(std::string format, std::int32_t mode) {
    const auto replace = [&format](char from, char to) { std::replace(format.begin(), format.end(), from, to); };
    if (mode == 0) {
        replace('i', 'p');
    } else if (mode == 1) {
        // No letter produced here is the source of another pair, so the order of the replacements
        // does not matter.
        for (const auto& [from, to] : {std::pair{'T', 't'}, {'D', 'd'}, {'H', 'h'}, {'M', 'm'}, {'S', 's'}})
            replace(from, to);
    } else if (mode == 2) {
        replace('z', 'x');
    }
    return format;
}

namespace {

// Size in bytes of the whole record. The fields taken from it sit at fixed offsets, the last at
// 548, and the bytes after that are not used.
constexpr std::size_t OldRecordSize = 556;

std::string OldText(const char* record, std::size_t offset, std::size_t size) {
    return Database::TextField(record + offset, size);
}

// Puts the number together from its lowest byte up, so neither the machine's byte order nor the
// alignment of the offset matters. The bytes 2C 01 00 00 give 300, and four bytes FF give -1. The
// bytes must be unsigned, or those from 80 up would be sign-extended and spoil the higher bits.
std::int32_t OldInteger(const unsigned char* record, std::size_t offset) {
    const std::uint32_t value = static_cast<std::uint32_t>(record[offset]) | static_cast<std::uint32_t>(record[offset + 1]) << 8 |
                                static_cast<std::uint32_t>(record[offset + 2]) << 16 |
                                static_cast<std::uint32_t>(record[offset + 3]) << 24;
    return static_cast<std::int32_t>(value);
}

}  // namespace

// Returns true only when the new file was written. The binary file is left in place, and the new
// file's existence is what prevents a second conversion.
bool ExternalProcessParmsFile::ConvertOldFile() const {
    const std::string oldPath = OldFilePath();
    const std::string path = FilePath();
    std::error_code error;
    // An existing parameter file wins, so settings saved since the conversion are not overwritten
    // by the old ones.
    if (oldPath.empty() || path.empty() || !std::filesystem::is_regular_file(oldPath, error) ||
        std::filesystem::exists(path, error))
        return false;
    std::ifstream in(oldPath, std::ios::binary);
    char record[OldRecordSize] = {};
    // A short file is refused here, before any field is taken from a half-filled buffer; bytes
    // beyond the record are ignored.
    if (!in || !in.read(record, OldRecordSize) || in.gcount() != static_cast<std::streamsize>(OldRecordSize))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    // Fields the record does not hold keep their defaults, for example StartRecord 1 and both
    // velocities 1500.
    ExprocParms parms;
    parms.Format = ConvertFormatLetters(OldText(record, 0, 256), mode_);
    parms.DataFilePath = OldText(record, 256, 256);
    parms.Delimited = bytes[512] != 0;
    // The 11 bytes from 513 end at 524, where the integers start.
    parms.Delimiter = OldText(record, 513, 11);
    parms.SearchKey = OldInteger(bytes, 524);
    parms.Attribute = OldInteger(bytes, 528);
    parms.Operation = OldInteger(bytes, 532);
    parms.SearchRadius = OldInteger(bytes, 536);
    parms.InterpolateSources = bytes[540] != 0;
    parms.InterpolateReceivers = bytes[541] != 0;
    parms.ReplaceSf = bytes[542] != 0;
    parms.ReadOnlyDataExtent = bytes[543] != 0;
    parms.TideInterpLimit = OldInteger(bytes, 544);
    parms.DepthsAreReduced = bytes[548] != 0;
    return Write(parms);
}

// These extensions must differ from those in OldFilePath, or the binary file would itself count as
// an existing parameter file and never be converted.
std::string ExternalProcessParmsFile::FilePath() const {
    static const char* const extensions[] = {"epa", "epb", "ept"};
    if (Utils::Trim(basePath_).empty() || mode_ < 0 || mode_ > 2)
        return {};
    return Utils::ChangeFileExtension(basePath_, extensions[mode_]);
}

// Each failure returns before the first assignment, which is what leaves parms untouched. On
// success the members without a key here, such as PolylineEndpointsOnly and the DBFieldName texts,
// keep the caller's values.
bool ExternalProcessParmsFile::Read(ExprocParms& parms) const {
    const std::string path = FilePath();
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return false;
    App::IniSettings ini(path, true, 100);
    if (!ini.IsOk())
        return false;
    parms.Type = ini.ReadInteger(Data, "Type", 0);
    parms.DataFilePath = ini.ReadString(Data, "DataFilePath", "");
    parms.Format = ini.ReadString(Data, "Format", "");
    parms.Delimited = ini.ReadBool(Data, "Delimited", false);
    parms.Delimiter = ini.ReadString(Data, "Delimiter", ",");
    parms.StartRecord = ini.ReadInteger(Data, "StartRecord", 1);
    parms.ColonAsDelimiter = ini.ReadBool(Data, "ColonAsDelimiter", false);
    // A missing process key takes the default of a fresh ExprocParms, not the value that parms
    // held on entry.
    const ExprocParms d;
    parms.SearchKey = ini.ReadInteger(Process, "SearchKey", d.SearchKey);
    // This key starts with a small letter in Write as well; keep the two spellings the same.
    parms.Attribute = ini.ReadInteger(Process, "attribute", d.Attribute);
    parms.Operation = ini.ReadInteger(Process, "Operation", d.Operation);
    parms.SearchRadius = ini.ReadInteger(Process, "SearchRadius", d.SearchRadius);
    parms.InterpolateSources = ini.ReadBool(Process, "InterpolateSources", d.InterpolateSources);
    parms.InterpolateReceivers = ini.ReadBool(Process, "InterpolateReceivers", d.InterpolateReceivers);
    parms.ReplaceSf = ini.ReadBool(Process, "ReplaceSf", d.ReplaceSf);
    parms.ReplacePd = ini.ReadBool(Process, "ReplacePd", d.ReplacePd);
    parms.ReadOnlyDataExtent = ini.ReadBool(Process, "ReadOnlyDataExtent", d.ReadOnlyDataExtent);
    parms.TideInterpLimit = ini.ReadInteger(Process, "TideInterpLimit", d.TideInterpLimit);
    parms.DepthsAreReduced = ini.ReadBool(Process, "DepthsAreReduced", d.DepthsAreReduced);
    parms.ApplyTideCorrection = ini.ReadBool(Process, "ApplyTideCorrection", d.ApplyTideCorrection);
    parms.ApplyVelocityCorrection = ini.ReadBool(Process, "ApplyVelocityCorrection", d.ApplyVelocityCorrection);
    parms.ExistingVelocity = ini.ReadDouble(Process, "ExistingVelocity", d.ExistingVelocity);
    parms.NewVelocity = ini.ReadDouble(Process, "NewVelocity", d.NewVelocity);
    parms.ApplyDatumCorrection = ini.ReadBool(Process, "ApplyDatumCorrection", d.ApplyDatumCorrection);
    parms.ExistingDatum = ini.ReadDouble(Process, "ExistingDatum", d.ExistingDatum);
    parms.NewDatum = ini.ReadDouble(Process, "NewDatum", d.NewDatum);
    return true;
}

bool ExternalProcessParmsFile::Write(const ExprocParms& parms) const {
    const std::string path = FilePath();
    if (path.empty())
        return false;
    App::IniSettings ini(path, false, 100);
    if (!ini.IsOk())
        return false;
    ini.WriteInteger(Data, "Type", parms.Type);
    ini.WriteString(Data, "DataFilePath", parms.DataFilePath);
    ini.WriteString(Data, "Format", parms.Format);
    ini.WriteBool(Data, "Delimited", parms.Delimited);
    ini.WriteString(Data, "Delimiter", parms.Delimiter);
    ini.WriteInteger(Data, "StartRecord", parms.StartRecord);
    ini.WriteBool(Data, "ColonAsDelimiter", parms.ColonAsDelimiter);
    ini.WriteInteger(Process, "SearchKey", parms.SearchKey);
    ini.WriteInteger(Process, "attribute", parms.Attribute);
    ini.WriteInteger(Process, "Operation", parms.Operation);
    ini.WriteInteger(Process, "SearchRadius", parms.SearchRadius);
    ini.WriteBool(Process, "InterpolateSources", parms.InterpolateSources);
    ini.WriteBool(Process, "InterpolateReceivers", parms.InterpolateReceivers);
    ini.WriteBool(Process, "ReplaceSf", parms.ReplaceSf);
    ini.WriteBool(Process, "ReplacePd", parms.ReplacePd);
    ini.WriteBool(Process, "ReadOnlyDataExtent", parms.ReadOnlyDataExtent);
    ini.WriteInteger(Process, "TideInterpLimit", parms.TideInterpLimit);
    ini.WriteBool(Process, "DepthsAreReduced", parms.DepthsAreReduced);
    ini.WriteBool(Process, "ApplyTideCorrection", parms.ApplyTideCorrection);
    ini.WriteBool(Process, "ApplyVelocityCorrection", parms.ApplyVelocityCorrection);
    ini.WriteDouble(Process, "ExistingVelocity", parms.ExistingVelocity, 3);
    ini.WriteDouble(Process, "NewVelocity", parms.NewVelocity, 3);
    ini.WriteBool(Process, "ApplyDatumCorrection", parms.ApplyDatumCorrection);
    ini.WriteDouble(Process, "ExistingDatum", parms.ExistingDatum, 3);
    ini.WriteDouble(Process, "NewDatum", parms.NewDatum, 3);
    // The state is asked for again after the update, so that a failure it reports while saving
    // reaches the caller.
    ini.UpdateFile();
    return ini.IsOk();
}

}  // namespace Domain
