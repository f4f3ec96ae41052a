/*
 * Keeps the picked codes of one entity type as an integer list in that type's own INI section,
 * newest first. The object holds no list itself: Add and Remove each read the stored codes, edit a
 * copy and write all of it back.
 */
#include "epsg/db/EPSGRecentCodes.h"

#include <algorithm>

#include "app/IniSettings.h"

namespace Domain::EPSG {

namespace {
const char* const CODES_KEY = "Codes";

void RemoveFirst(std::vector<int>& codes, int code) {
    const auto found = std::find(codes.begin(), codes.end(), code);
    if (found != codes.end())
        codes.erase(found);
}
}  // namespace

RecentCodes::RecentCodes(const std::string& path, EntityType type)
    : settings(std::make_unique<App::IniSettings>(path, false, RECENT_CODES_MAX)), entity_type(type) {}

RecentCodes::~RecentCodes() = default;

std::string RecentCodes::SectionName() const {
    return "RECENT_" + EntityTypeShortName(static_cast<int>(entity_type));
}

void RecentCodes::Read(std::vector<int>& codes) const {
    const auto stored = settings->ReadIntegerList(SectionName(), CODES_KEY);
    codes.assign(stored.begin(), stored.end());
}

void RecentCodes::Write(const std::vector<int>& codes) {
    settings->WriteIntegerList(SectionName(), CODES_KEY, std::vector<std::int32_t>(codes.begin(), codes.end()));
    settings->UpdateFile();
}

std::vector<int> RecentCodes::GetCodes() const {
    std::vector<int> codes;
    Read(codes);
    return codes;
}

void RecentCodes::Add(int code) {
    std::vector<int> codes;
    Read(codes);
    // Dropping an earlier entry first keeps a code from standing twice: adding 7 to 3, 7, 9 gives
    // 7, 3, 9.
    RemoveFirst(codes, code);
    codes.insert(codes.begin(), code);
    // A 101st code pushes out the oldest, at the end.
    if (codes.size() > static_cast<size_t>(RECENT_CODES_MAX))
        codes.resize(RECENT_CODES_MAX);
    Write(codes);
}

void RecentCodes::Remove(int code) {
    std::vector<int> codes;
    Read(codes);
    RemoveFirst(codes, code);
    Write(codes);
}

}  // namespace Domain::EPSG
