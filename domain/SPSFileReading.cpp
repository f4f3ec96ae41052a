/*
 * Prepares the read of a file and settles what remains after it. BeginRead opens the source, fixes
 * the revision and the columns that depend on it, and only then drops the old lines. New lines
 * come from StartLine, and FinishRead decides whether they stay.
 */
#include "domain/SPSFileReading.h"

#include "domain/SPSRecordEdits.h"

namespace Domain::SPS {

// A forced revision beats the detected one. The answer for all files, the remembered one and the
// resolver's count, in that order, only while the revision is unknown.
void TFileData::SettleRevision(App::TDataSource& source, int& sequence) {
    char firstType = 0;
    revision = DetectRevision(source, sequence, firstType);
    if (revisionOverride == Revision10 || revisionOverride == Revision21)
        revision = revisionOverride;
    if (revision == RevisionUnknown && revisionForAll &&
        (*revisionForAll == Revision10 || *revisionForAll == Revision21))
        revision = *revisionForAll;
    if (revision == RevisionUnknown && !revisionMap.empty()) {
        // A path not yet in the map gets the entry 0 here, which is neither revision, so the
        // search goes on.
        const int remembered = revisionMap[fullPath];
        if (remembered == Revision10 || remembered == Revision21)
            revision = remembered;
    }
    if (revision == RevisionUnknown) {
        if (IRevisionResolver* resolver = GetRevisionResolver()) {
            int forAll = -1;
            const int answer = resolver->AskRevision(fullPath, forAll);
            revision = answer == Revision10 ? Revision10 : Revision21;
            if (revisionForAll)
                *revisionForAll = forAll == Revision10 || forAll == Revision21 ? forAll : -1;
        }
    }
    if (!revisionMap.empty() && revision != RevisionUnknown)
        revisionMap[fullPath] = revision;
    UpdateColumns();
}

std::unique_ptr<App::TDataSource> TFileData::BeginRead(int& sequence) {
    std::unique_ptr<App::TDataSource> source = OpenSource(true);
    if (!source)
        return nullptr;
    SettleRevision(*source, sequence);
    // The new lines may take the memory of the old ones.
    NoteRecordEdit();
    headerLines.clear();
    lines.clear();
    return source;
}

bool TFileData::FinishRead(App::TDataSource& source, bool cancelled) {
    // A cancelled read fails without a message; either way no half-read lines or headers stay.
    if (cancelled || source.HasError()) {
        if (!cancelled)
            GetMessageSink().ShowError(source.GetErrorText());
        lines.clear();
        headerLines.clear();
        return false;
    }
    return true;
}

TLineData& TFileData::StartLine(const std::string& lineName) {
    // The reference holds only until the next line is added, since the vector may then move its
    // lines.
    TLineData& created = lines.emplace_back();
    created.owner = this;
    created.posInFile = static_cast<std::int32_t>(lines.size() - 1);
    created.name = lineName;
    created.filePath = fullPath;
    created.recordType = recType;
    created.fileType = fileType;
    created.fileCategory = fileCategory;
    created.revision = revision;
    created.drawColour = drawColour;
    return created;
}

}  // namespace Domain::SPS
