#include "database/ExternalProcess.h"

#include "app/IniSettings.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"

#include <filesystem>

namespace Domain {

namespace {

constexpr const char* Data = "ExternalData";
constexpr const char* Process = "ExternalProcess";

}  // namespace

std::string CheckExprocParms(const ExprocParms& parms, std::int32_t mode) {
    if (mode == ImportBathymetryMode && parms.SearchRadius < 1)
        return "Search radius must be greater than 1";
    if (mode == TideCorrectionMode && parms.ApplyVelocityCorrection && (!(parms.ExistingVelocity > 0.0) || !(parms.NewVelocity > 0.0)))
        return "Velocities must be greater than 0";
    if (Utils::Trim(parms.DataFilePath).empty())
        return "Specify the data file";
    return {};
}

std::string ExternalProcessParmsFile::FilePath() const {
    static const char* const extensions[] = {"epa", "epb", "ept"};
    if (Utils::Trim(basePath_).empty() || mode_ < 0 || mode_ > 2)
        return {};
    return Utils::ChangeFileExtension(basePath_, extensions[mode_]);
}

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
    const ExprocParms d;
    parms.SearchKey = ini.ReadInteger(Process, "SearchKey", d.SearchKey);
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
    ini.UpdateFile();
    return ini.IsOk();
}

}  // namespace Domain
