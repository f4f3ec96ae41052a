#pragma once
// The codes a user picked most recently, per entity type, in an INI file beside their database.
#include <memory>
#include <string>
#include <vector>

#include "epsg/EntityTypes.h"

namespace App {
class IniSettings;
}

namespace Domain::EPSG {

inline constexpr int RECENT_CODES_MAX = 100;

class RecentCodes {
public:
    // The file is created or rewritten at once; the caller chooses its folder.
    RecentCodes(const std::string& path, EntityType type);
    ~RecentCodes();
    RecentCodes(const RecentCodes&) = delete;
    RecentCodes& operator=(const RecentCodes&) = delete;

    std::string SectionName() const;
    void Read(std::vector<int>& codes) const;
    void Write(const std::vector<int>& codes);
    // Most recent first.
    std::vector<int> GetCodes() const;
    void Add(int code);
    void Remove(int code);

private:
    std::unique_ptr<App::IniSettings> settings;
    EntityType entity_type;
};

}  // namespace Domain::EPSG
