#include "domain/SPSFileData.h"

#include "app/StringUtils.h"
#include "domain/SPSFields.h"
#include "domain/SPSRecordChecks.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <string_view>

namespace Domain::SPS {

namespace {

int ClampColumn(int column) { return std::min(std::max(column, 2), 18); }
int ClampLength(int length, int column) { return std::min(std::max(length, 2), 19 - column); }

// A factor written after a unit name: the field starts one column before the first digit from
// `from`, so a sign or a leading decimal point is kept. False when the record holds no number.
bool UnitFactor(std::string_view record, int from, double& factor) {
    int digit = 0;
    for (int c = from; c <= 80 && c <= static_cast<int>(record.size()); ++c)
        if (Fields::IsDigit(record[static_cast<std::size_t>(c - 1)])) {
            digit = c;
            break;
        }
    if (digit == 0)
        return false;
    const double value = Fields::ToReal(Utils::Trim(Fields::Cut(record, digit - 1, 10)));
    if (value == 0.0)
        return false;
    factor = value;
    return true;
}

}  // namespace

void TFileData::UpdateColumns() {
    auto configured = [](int column, int length, std::int32_t& outColumn, std::int32_t& outLength) {
        outColumn = ClampColumn(column);
        outLength = ClampLength(length, outColumn);
    };
    if (kind == 1) {
        configured(parms.kind1LineCol, parms.kind1LineLen, lineNumCol, lineNumLen);
        seqNumCol = seqNumLen = 1;
    } else if (kind == 2) {
        configured(parms.kind2LineCol, parms.kind2LineLen, lineNumCol, lineNumLen);
        seqNumCol = seqNumLen = 1;
    } else if (fileCategory == 3) {
        configured(parms.alineCol, parms.alineLen, lineNumCol, lineNumLen);
        configured(parms.seqCol, parms.seqLen, seqNumCol, seqNumLen);
    } else if (recType == 'S') {
        configured(parms.slineCol, parms.slineLen, lineNumCol, lineNumLen);
        configured(parms.seqCol, parms.seqLen, seqNumCol, seqNumLen);
    } else if (recType == 'R') {
        configured(parms.rlineCol, parms.rlineLen, lineNumCol, lineNumLen);
    } else if (recType == 'X') {
        lineNumCol = lineNumLen = seqNumCol = seqNumLen = 1;
        const bool rev1 = revision == Revision10;
        xSrcLineCol = std::min(std::max(parms.slineCol + (rev1 ? 12 : 16), 14), 29);
        xSrcLineLen = parms.slineLen;
        xRcvLineCol = std::min(std::max(parms.rlineCol + (rev1 ? 46 : 48), 48), 63);
        xRcvLineLen = parms.rlineLen;
    }
    if (revision == Revision21 && !parms.overrideV2Cols) {
        lineNumCol = 2;
        lineNumLen = 10;
        xSrcLineCol = 18;
        xSrcLineLen = 10;
        xRcvLineCol = 50;
        xRcvLineLen = 10;
    }
}

bool TFileData::ParsePointRecord(point_struct& point, std::string_view record, double& timeOfDay, bool microseconds,
                                 bool* numbers) {
    using namespace Fields;
    point.recordType = record.empty() ? '\0' : record[0];
    const double coordinateScale = hundredthsCoords ? 0.01 : 1.0;
    // Checked first, so that a refused record neither reads further nor widens the file's extent.
    if (numbers) {
        point.easting = CheckedReal(record, 47, 9, *numbers) * coordinateScale;
        point.northing = CheckedReal(record, 56, 10, *numbers) * coordinateScale;
        point.pointNumber =
            revision == Revision10 ? CheckedReal(record, 18, 8, *numbers) : CheckedReal(record, 12, 10, *numbers);
        if (!*numbers) {
            timeOfDay = 0.0;
            return false;
        }
    } else {
        point.easting = Real(record, 47, 9) * coordinateScale;
        point.northing = Real(record, 56, 10) * coordinateScale;
        point.pointNumber = revision == Revision10 ? Real(record, 18, 8) : Real(record, 12, 10);
    }
    maxEasting = std::max(maxEasting, point.easting);
    minEasting = std::min(minEasting, point.easting);
    maxNorthing = std::max(maxNorthing, point.northing);
    minNorthing = std::min(minNorthing, point.northing);
    // All six attributes written at once, with no zeroing first.
    if (revision == Revision10) {
        point.pointIndex = std::max(IndexOfChar(At(record, 26)), 1);
        point.pointCode = Cut(record, 27, 2);
        point.attributes.assignAll({Real(record, 29, 4), Real(record, 33, 4) * sourceDepthFactor, Real(record, 37, 4),
                                    Real(record, 41, 2), Real(record, 43, 4) * depthTideFactor,
                                    Real(record, 66, 6) * depthTideFactor});
    } else {
        point.indexText = Cut(record, 23, 2);
        point.pointIndex = parms.twoDigitPointIndex ? Integer(record, 23, 2) : IndexOfChar(At(record, 24));
        point.pointCode = Cut(record, 25, 2);
        point.attributes.assignAll({Real(record, 27, 4), Real(record, 31, 4) * sourceDepthFactor, Real(record, 35, 4),
                                    Real(record, 39, 2), Real(record, 41, 6) * depthTideFactor,
                                    Real(record, 66, 6) * depthTideFactor});
    }
    // Three and two digits: the narrow fields hold every value the columns can.
    point.dayOfYear = static_cast<std::int16_t>(Integer(record, 72, 3));
    point.hour = static_cast<std::int8_t>(Integer(record, 75, 2));
    point.minute = static_cast<std::int8_t>(Integer(record, 77, 2));
    point.seconds = Real(record, 79, microseconds ? 9 : 2);
    point.timed = true;
    point.preciseTime = microseconds;
    // A shot at 00:00:00 still lies on its day; only a record without any time counts as 0.
    point.SettleTime();
    // Whole seconds from 0 to 59; compared as reals first, since a field may hold any exponent.
    const bool valid = point.hour >= 0 && point.hour <= 23 && point.minute >= 0 && point.minute <= 59 &&
                       point.seconds > -1.0 && point.seconds < 60.0;
    const int wholeSeconds = valid ? static_cast<int>(point.seconds) : 0;
    timeOfDay = valid ? (point.hour * 3600 + point.minute * 60 + wholeSeconds) / 86400.0 : 0.0;
    point.relationMark = false;
    point.deleteMark = 0;
    return valid;
}

void TFileData::ParseRelationRecord(relation_struct& relation, std::string_view record, bool* numbers,
                                    RelationTexts* last) {
    using namespace Fields;
    // Texts of its own for a record read alone; built only then, as they cost more to clear than a
    // record to read.
    if (!last) {
        RelationTexts none;
        ParseRelationRecord(relation, record, numbers, &none);
        return;
    }
    using Reading::HoldsName;
    RelationTexts& texts = *last;
    // Each field read through the memory has a slot of its own.
    enum Slot { FieldRecord, SourcePoint, ReceiverLine, FromChannel, ToChannel, FromReceiver, ToReceiver };
    FieldMemory& memory = texts.fields;
    memory.Next(record);
    // Revision 2.1 numbers are checked as they are read; revision 1.0 writes receivers as integers,
    // so its fields are checked on their own. Receiver line names are text in both.
    bool whole = true;
    relation.tapeNumber.assign(Cut(record, 2, 6), texts.tape);
    if (revision == Revision10) {
        relation.fieldRecord = memory.Integer(FieldRecord, record, 8, 4);
        relation.recordIncrement = Integer(record, 12, 1);
        relation.instrumentCode = At(record, 13);
        relation.srcPointNumber = memory.Real(SourcePoint, record, 30, 8);
        relation.srcPointIndex = Integer(record, 38, 1);
        relation.rcvLineNumber = memory.Real(ReceiverLine, record, xRcvLineCol, xRcvLineLen);
        relation.fromChannel = memory.Integer(FromChannel, record, 39, 4);
        relation.toChannel = memory.Integer(ToChannel, record, 43, 4);
        relation.channelIncrement = Integer(record, 47, 1);
        relation.rcvLineName.assign(Cut(record, 48, 16), texts.receiverLine);
        relation.fromReceiver = memory.Integer(FromReceiver, record, 64, 8);
        relation.toReceiver = memory.Integer(ToReceiver, record, 72, 8);
        relation.rcvIndex = std::max(IndexOfChar(At(record, 80)), 1);
        if (numbers)
            whole = HoldsNumber(Cut(record, 30, 8)) && HoldsName(Cut(record, 48, 16)) &&
                    HoldsNumber(Cut(record, 64, 8)) && HoldsNumber(Cut(record, 72, 8));
    } else {
        const bool twoDigit = parms.twoDigitPointIndex;
        relation.fieldRecord = memory.Integer(FieldRecord, record, 8, 8);
        relation.recordIncrement = Integer(record, 16, 1);
        relation.instrumentCode = At(record, 17);
        const int width = twoDigit ? 9 : 10;
        // A checked reading keeps whether the field is a number alone: it has slots apart from the
        // plain one.
        relation.srcPointNumber = numbers ? memory.CheckedReal(SourcePoint, record, 28, width, whole)
                                          : Real(record, 28, width);
        relation.srcPointIndex = twoDigit ? Integer(record, 37, 2) : Integer(record, 38, 1);
        // The usual columns as constants: the field is then read without a look at its width.
        relation.rcvLineNumber = xRcvLineCol == 50 && xRcvLineLen == 10
                                     ? memory.Real(ReceiverLine, record, 50, 10)
                                     : memory.Real(ReceiverLine, record, xRcvLineCol, xRcvLineLen);
        if (numbers)
            whole = HoldsName(Cut(record, 50, 10)) && whole;
        relation.fromChannel = memory.Integer(FromChannel, record, 39, 5);
        relation.toChannel = memory.Integer(ToChannel, record, 44, 5);
        relation.channelIncrement = Integer(record, 49, 1);
        relation.rcvLineName.assign(Cut(record, 50, 10), texts.receiverLine);
        relation.fromReceiver = numbers ? memory.CheckedReal(FromReceiver, record, 60, width, whole)
                                        : Real(record, 60, width);
        relation.toReceiver = numbers ? memory.CheckedReal(ToReceiver, record, 70, width, whole)
                                      : Real(record, 70, width);
        relation.rcvIndex = twoDigit ? Integer(record, 79, 2) : std::max(IndexOfChar(At(record, 80)), 1);
    }
    relation.deleteMark = 0;
    if (numbers)
        *numbers = whole;
}

void ReadingFactors::Interpret(std::string_view record) {
    if (record.starts_with("H201")) {
        const double value = Fields::Real(record, 33, 24);
        if (value == 0.0) {
            gridUnitFactor = 1.0;
        } else if (value == 0.01) {
            gridUnitFactor = 1.0;
            hundredthsCoords = true;
        } else {
            gridUnitFactor = value;
        }
    } else if (record.starts_with("H26 Depth/tide units")) {
        UnitFactor(record, 22, depthTideFactor);
    } else if (record.starts_with("H26 Source depth units")) {
        UnitFactor(record, 24, sourceDepthFactor);
    }
}

void TFileData::InterpretHeader(std::string_view record) {
    ReadingFactors factors{gridUnitFactor, hundredthsCoords, sourceDepthFactor, depthTideFactor};
    factors.Interpret(record);
    gridUnitFactor = factors.gridUnitFactor;
    hundredthsCoords = factors.hundredthsCoords;
    sourceDepthFactor = factors.sourceDepthFactor;
    depthTideFactor = factors.depthTideFactor;
}

}  // namespace Domain::SPS
