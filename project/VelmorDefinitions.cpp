/*
 * Holds the fixed texts that other code looks up by position: names, header descriptions, status
 * words and report rules. The order of each table is therefore part of its meaning, and an entry
 * can't be inserted or moved without changing what later indexes give. Header descriptions pass
 * through Padded while the program starts, which brings them to one width.
 */
#include "project/VelmorDefinitions.h"

#include "domain/CurrentRecords.h"

#include <initializer_list>

namespace App {

namespace {

// Texts longer than the width are cut, shorter ones filled with blanks. The list may hold at most
// N texts, as the index isn't checked; with fewer, the remaining entries stay empty and unpadded.
template <std::size_t N>
std::array<std::string, N> Padded(std::initializer_list<const char*> texts) {
    std::array<std::string, N> result;
    std::size_t i = 0;
    for (const char* text : texts) {
        std::string padded(text);
        padded.resize(HEADER_DESCRIPTION_WIDTH, ' ');
        result[i++] = padded;
    }
    return result;
}

}  // namespace

// The current-file records carry the same three words; one definition serves both.
const std::array<std::string, 3>& ProcessingStatusText = Domain::CurrentFileStatusNames;

const std::array<std::string, 14> AttributeNames = {
    "Static Correction",    "Point Depth",         "Seismic Datum", "Uphole Time",    "Water Depth",
    "Surface Elevation",    "Dist Interval Radial", "Dist Interval Across", "Dist Interval Along",
    "Time Interval",        "Speed",               "Compare Radial", "Compare Across", "Compare Along"};

// The "Spare" entries fill the table to its 20 places, so that each one has a padded text.
const std::array<std::string, 20> InstrumentHeaderDescriptions = Padded<20>(
    {"Type,Model,Polarity", "Crew name,Comment", "Sample int.,Record Len.", "Number of channels",
     "Tape type,format,density", "Filter_alias Hz,dB pnt,slope", "Filter_notch Hz,-3dB points",
     "Filter_low Hz,dB pnt,slope", "Time delay FTB-SOD app Y/N", "Multi component recording",
     "Aux. channel 1 contents", "Aux. channel 2 contents", "Aux. channel 3 contents", "Aux. channel 4 contents",
     "Spare", "Spare", "Spare", "Spare", "Spare", "Spare"});

const std::array<std::string, 10> ReceiverHeaderDescriptions =
    Padded<10>({"Type,Model,Polarity", "Damp coeff,natural freq.", "Nunits,len(X),width(Y)", "Unit spacing X,Y",
                "Spare", "Spare", "Spare", "Spare", "Spare", "Spare"});

// Spares also stand between used entries, at indexes 9, 10, 14 and 15, and hold the later ones in
// place.
const std::array<std::string, 20> SourceHeaderDescriptions = Padded<20>(
    {"Type,Model,Polarity", "Size,vert. stk fold", "Nunits,len(X),width(Y)", "Unit spacing X,Y", "Control type",
     "Correlator,noise supp", "Sweep type,length", "Sweep freq start,end", "Taper,length start,end", "Spare",
     "Spare", "Nom. shot depth,charge len.", "Nom. soil,drill method", "Weathering thickness", "Spare", "Spare",
     "P-P bar m,prim/bubble", "Air pressure psi", "No. sub arrays,Nom depth", "Spare"});

const std::array<std::string, 3> CurrentDataStatusText = {"No data", "Incomplete", "Complete"};

// Parentheses are needed: with braces the string would hold two characters, code 28 and an
// underscore.
const std::string ReportSeparator28(28, '_');
const std::string ReportSeparator58(58, '_');

// Not index-compatible with AttributeNames: five other names come first, and the three distance
// intervals are one entry here. "Speed" is 13 here and 10 there.
const std::array<std::string, 17> ShortSeriesNames = {
    "Code",        "Index",         "Time",        "Easting",     "Northing",      "Static Corr",
    "Point Depth", "Seismic Datum", "Uphole Time", "Water Depth", "Surface Elev",  "Dist Interval",
    "Time Interval", "Speed",       "Compare Radial", "Compare Across", "Compare Along"};

const std::array<std::string, QC_CATEGORY_COUNT> QCCategoryNames = {"Source", "Receiver", "Crossline Source",
                                                                   "Crossline Receiver"};
// Same order as QCCategoryNames, so one category index serves both. If the count grew without new
// texts, the added entries would be empty.
const std::array<std::string, QC_CATEGORY_COUNT> QCCategoryShortNames = {"Src", "Rcvr", "xSrc", "xRcvr"};

}  // namespace App
