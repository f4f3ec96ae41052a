#pragma once
// The filtering behind the entity search dialog: which CRSs or coordinate operations of one EPSG
// database match the type filter picked, an optional extent and an optional text. A caller may hand
// it a ready list of candidates, which it then filters in memory instead of querying.
#include <string>
#include <vector>

#include "epsg/EntityTypes.h"

namespace Domain::EPSG {
class EPSG_DB;
class Filter;
}

namespace Gui {

class EntitySearch {
public:
    virtual ~EntitySearch() = default;
    EntitySearch(const EntitySearch&) = delete;
    EntitySearch& operator=(const EntitySearch&) = delete;

    const std::string& GetName() const { return name; }
    Domain::EPSG::EntityType GetEntityType() const { return entity_type; }
    // Built anew on every call; selects "RECENTLY USED".
    virtual std::vector<std::string> GetFilterNames() = 0;
    int GetSelectedFilter() const { return selected_filter; }
    void SetSelectedFilter(int index) { selected_filter = index; }
    bool IsRecentlyUsedSelected() const { return selected_filter == recent_index; }

    // Extent code 0: no extent filter; empty text: no text filter.
    std::vector<Domain::EPSG::EntitySummary> Search(int extent_code, const std::string& text);
    std::vector<Domain::EPSG::EntitySummary> FindInDatabase(int extent_code, const std::string& text);
    // The area (older model) or extent code of the entity; 0 when it is missing or has none.
    virtual int GetExtentCode(int code) = 0;
    void AddRecentCode(int code);
    // The recent codes of this entity type, most recent first.
    std::vector<int> GetRecentCodes() const;
    void RemoveRecentCode(int code);

    void SetCandidates(std::vector<Domain::EPSG::EntitySummary> list) { candidates = std::move(list); }
    const std::vector<Domain::EPSG::EntitySummary>& GetCandidates() const { return candidates; }
    Domain::EPSG::EPSG_DB* GetDatabase() const { return database; }

protected:
    EntitySearch(Domain::EPSG::EPSG_DB* database, bool show_deprecated, std::string name,
                 Domain::EPSG::EntityType type);
    // Appends "RECENTLY USED" and "ALL" and selects the first of them.
    void AddClosingNames(std::vector<std::string>& names);
    static bool TextMatches(int code, const std::string& name, const std::string& lower_text);
    // The summary of a recent code; false when the database has no such entity. qualifies: it is of
    // the search's kind.
    virtual bool ReadRecent(int code, Domain::EPSG::EntitySummary& summary, bool& qualifies) = 0;
    virtual Domain::EPSG::Filter ExtentFilter(int extent_code) const = 0;
    // The clause of the selected type filter.
    virtual Domain::EPSG::Filter TypeFilter() const = 0;
    virtual Domain::EPSG::Filter TextFilter(const std::string& text_lower) const = 0;

    Domain::EPSG::EPSG_DB* database;
    bool show_deprecated;
    int selected_filter = 0;
    int recent_index = -1;
    int all_index = -1;
    std::string name;
    Domain::EPSG::EntityType entity_type;
    std::vector<Domain::EPSG::EntitySummary> candidates;
};

class CRSEntitySearch : public EntitySearch {
public:
    CRSEntitySearch(int kind, Domain::EPSG::EPSG_DB* database, bool show_deprecated);
    std::vector<std::string> GetFilterNames() override;
    int GetExtentCode(int code) override;

protected:
    bool ReadRecent(int code, Domain::EPSG::EntitySummary& summary, bool& qualifies) override;
    Domain::EPSG::Filter ExtentFilter(int extent_code) const override;
    Domain::EPSG::Filter TypeFilter() const override;
    Domain::EPSG::Filter TextFilter(const std::string& text_lower) const override;

private:
    int kind;
    int geographic3d_index = -1;
    int geographic2d_index = -1;
    int projected_index = -1;
    int vertical_index = -1;
    int compound_index = -1;
    int engineering_index = -1;
};

class CoordOpEntitySearch : public EntitySearch {
public:
    CoordOpEntitySearch(int kind, Domain::EPSG::EPSG_DB* database, bool show_deprecated);
    std::vector<std::string> GetFilterNames() override;
    int GetExtentCode(int code) override;

protected:
    bool ReadRecent(int code, Domain::EPSG::EntitySummary& summary, bool& qualifies) override;
    Domain::EPSG::Filter ExtentFilter(int extent_code) const override;
    Domain::EPSG::Filter TypeFilter() const override;
    Domain::EPSG::Filter TextFilter(const std::string& text_lower) const override;

private:
    int kind;
    int conversion_index = -1;
    int transformation_index = -1;
    int concatenated_index = -1;
};

}  // namespace Gui
