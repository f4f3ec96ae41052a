#include "qc/QCRun.h"

#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "db/QCDBManager.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"
#include "qc/FailCodeCopies.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace QC {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The run's message list, each message also handed to the host as it comes.
class RunMessages {
public:
    RunMessages(std::vector<std::string>& list, IQCRunHost& host) : list_(list), host_(host) {}
    void Add(std::string text) {
        host_.Message(text);
        list_.push_back(std::move(text));
    }
    void AddAll(std::vector<std::string>& texts) {
        for (std::string& text : texts) Add(std::move(text));
        texts.clear();
    }

private:
    std::vector<std::string>& list_;
    IQCRunHost& host_;
};

}  // namespace

QCRunSettings QCRunSettings::FromProject(const proj_parms_struct& parms, std::int32_t category) {
    QCRunSettings settings;
    settings.ProjectFolder = parms.DIR;
    settings.Project = QCProjectValues::FromParms(parms);
    if (category < 0 || static_cast<std::size_t>(category) >= parms.QCParms.size()) return settings;
    const qc_parms_struct& qc = parms.QCParms[static_cast<std::size_t>(category)];
    settings.Items = qc.Parms;
    settings.Tests = qc.Test_Parms;
    // A category without folders of its own writes into the project's folder.
    settings.ReportFolder = Utils::Trim(qc.Report_Folder).empty() ? parms.DIR : qc.Report_Folder;
    settings.FailCodeFolder = Utils::Trim(qc.Fail_Code_SPS_Folder).empty() ? parms.DIR : qc.Fail_Code_SPS_Folder;
    settings.FailCodePrecedence = qc.Fail_Code_Precedence;
    return settings;
}

QCRunSettings QCRunSettings::FromOpenProject() {
    const proj_parms_struct& parms = App::ProjectState().ProjParms;
    return FromProject(parms, parms.Current_Category_QC);
}

void MakeQCLine(const Domain::SPS::TLineData& line, qc_line_struct& out, bool withPoints) {
    out.name = Utils::Trim(line.name);
    out.number = line.lineNumber;
    out.file_name = Utils::ExtractFileName(Utils::Trim(line.filePath));
    out.seq = line.sequence;
    out.jd = line.firstDay;
    out.time = line.firstTime;
    out.type = line.recordType;
    out.metric_conv = line.gridUnitFactor;
    out.fsp = line.qcFirstPoint;
    out.lsp = line.qcLastPoint;
    out.qc_status = 0;
    if (withPoints) QCProcess::CopyPointsOf(line, out.points);
}

QCRunOutcome RunQCLines(const std::vector<Domain::SPS::TLineData*>& lines, const QCRunSettings& settings,
                        IQCRunHost& host) {
    QCRunOutcome outcome;
    RunMessages messages(outcome.Errors, host);

    std::unique_ptr<FailCodeCopies> failCodes;
    if (Domain::FailCodesInUse(settings.Tests))
        failCodes = std::make_unique<FailCodeCopies>(settings.FailCodeFolder, settings.FailCodePrecedence);

    std::optional<DB::QCDBManager> manager;
    if (!settings.ProjectFolder.empty()) {
        const Clock::time_point start = Clock::now();
        manager.emplace(settings.ProjectFolder);
        if (!manager->OpenDatabase()) messages.Add("Error when opening database:\n\n" + manager->GetErrorText());
        outcome.StoringSeconds += SecondsSince(start);
    }

    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (host.StopRequested()) {
            outcome.Stopped = true;
            break;
        }
        Domain::SPS::TLineData* line = lines[i];
        if (!line) continue;
        qc_line_struct qcLine;
        MakeQCLine(*line, qcLine, false);
        std::vector<qc_results_struct> results;
        try {
            QCProcess process(line, settings.Items, settings.Tests, settings.ReportFolder, settings.Project);
            process.Host = &host;
            process.FailCodes = failCodes.get();
            process.CompareHost = settings.CompareHost;
            if (!process.Run() || process.OutputFailed) outcome.Succeeded = false;
            messages.AddAll(process.Errors);
            results = std::move(process.Results);
            qcLine.points = std::move(process.QCPoints);
            qcLine.qc_status = line->qcStatus;
            // The range as the run took it: the whole line may have been widened to its station span.
            qcLine.fsp = line->qcFirstPoint;
            qcLine.lsp = line->qcLastPoint;

            if (manager) {
                const Clock::time_point start = Clock::now();
                // What an earlier line or the opening left is reported, and this line is still
                // stored: a good line is not dropped for another's failure.
                if (manager->HasErrors()) {
                    messages.Add("Error when writing to database:\n\n" + manager->GetErrorText());
                    manager->ClearErrors();
                }
                if (!manager->WriteLineResults(qcLine, results)) {
                    messages.Add("Error writing database for line " + qcLine.name);
                    outcome.Succeeded = false;
                }
                outcome.StoringSeconds += SecondsSince(start);
            }
        } catch (...) {
            messages.Add("Error processing line " + qcLine.name);
            outcome.Succeeded = false;
        }
        outcome.Lines.push_back(std::move(qcLine));
        outcome.Results.push_back(std::move(results));
        host.LineDone(i, lines.size(), outcome.Lines.back(), outcome.Results.back());
    }

    if (manager) {
        const Clock::time_point start = Clock::now();
        manager->CloseDatabase();
        outcome.StoringSeconds += SecondsSince(start);
    }
    if (failCodes) {
        std::vector<std::string> errors;
        if (!failCodes->WriteAll(errors)) outcome.Succeeded = false;
        messages.AddAll(errors);
    }
    return outcome;
}

}  // namespace QC
