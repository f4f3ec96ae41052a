/*
 * Searches coordinate reference systems or coordinate operations by category, extent and text.
 * GetFilterNames lists the categories and records the position of each in a member, and
 * selected_filter gets its meaning from those positions, so the names must be built before a
 * search. Search goes through the preset candidates in memory if there are some; otherwise
 * FindInDatabase reads the recently used codes one by one or passes a combined filter to the DAO.
 * The base class holds this flow, and the two subclasses supply the categories, lookups and
 * filters for their entity type.
 */
#include "epsg/gui/EntitySearch.h"

#include <algorithm>

#include "app/StringUtils.h"
#include "epsg/AreaEntities.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGFilters.h"
#include "epsg/db/EPSGRecentCodes.h"
#include "epsg/db/EPSG_DB.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

void Push(std::vector<std::string>& names, int& index, const char* text) {
    // The position is taken before the name is added: with two names in the list, the new one gets
    // index 2.
    index = static_cast<int>(names.size());
    names.emplace_back(text);
}

}  // namespace

EntitySearch::EntitySearch(EPSG_DB* database, bool show_deprecated, std::string name, EntityType type)
    : database(database), show_deprecated(show_deprecated), name(std::move(name)), entity_type(type) {}

// Both subclasses call this last, so these two entries close the list. It also sets the choice
// back to the recently used entry each time the names are built.
void EntitySearch::AddClosingNames(std::vector<std::string>& names) {
    Push(names, recent_index, "RECENTLY USED");
    Push(names, all_index, "ALL");
    selected_filter = recent_index;
}

bool EntitySearch::TextMatches(int code, const std::string& entity_name, const std::string& lower_text) {
    if (lower_text.empty())
        return true;
    // A code matches on any run of its digits, so "326" finds both 4326 and 32631. The text must
    // be lower-cased by the caller, since only the name is lowered here.
    return std::to_string(code).find(lower_text) != std::string::npos ||
           Utils::LowerAscii(entity_name).find(lower_text) != std::string::npos;
}

std::vector<int> EntitySearch::GetRecentCodes() const {
    if (!database)
        return {};
    // The list is read through a new object on each call, so codes added elsewhere under the same
    // path are not hidden by a copy kept here.
    return RecentCodes(database->GetRecentCodesPath(), entity_type).GetCodes();
}

void EntitySearch::RemoveRecentCode(int code) {
    if (database)
        RecentCodes(database->GetRecentCodesPath(), entity_type).Remove(code);
}

void EntitySearch::AddRecentCode(int code) {
    if (database && code != 0)
        RecentCodes(database->GetRecentCodesPath(), entity_type).Add(code);
}

std::vector<EntitySummary> EntitySearch::Search(int extent_code, const std::string& text) {
    // Preset candidates are taken as they are: of the categories only the recently used one
    // narrows them, and the deprecated flag is not applied.
    if (candidates.empty())
        return FindInDatabase(extent_code, text);
    std::vector<int> recent;
    const bool recent_only = IsRecentlyUsedSelected();
    if (recent_only)
        recent = GetRecentCodes();
    const std::string lower_text = Utils::LowerAscii(text);
    std::vector<EntitySummary> result;
    for (const EntitySummary& candidate : candidates) {
        // Extent 0 asks for no restriction. An entity without an extent gives 0 too, so it drops
        // out as soon as a real extent is asked for.
        if (extent_code != 0 && GetExtentCode(candidate.code) != extent_code)
            continue;
        if (!TextMatches(candidate.code, candidate.name, lower_text))
            continue;
        if (recent_only && std::find(recent.begin(), recent.end(), candidate.code) == recent.end())
            continue;
        result.push_back(candidate);
    }
    return result;
}

std::vector<EntitySummary> EntitySearch::FindInDatabase(int extent_code, const std::string& text) {
    std::vector<EntitySummary> result;
    EPSG_DAO* dao = database ? database->GetDAO(entity_type) : nullptr;
    if (!dao)
        return result;
    const std::string lower_text = Utils::LowerAscii(text);
    if (IsRecentlyUsedSelected()) {
        // GetRecentCodes returns a vector of its own, so removing a code from the stored list
        // inside the loop does not disturb the iteration.
        for (int code : GetRecentCodes()) {
            EntitySummary summary;
            bool qualifies = false;
            if (!ReadRecent(code, summary, qualifies)) {
                // Gone from the database: gone from the list. A deprecated one only stays hidden.
                RemoveRecentCode(code);
                continue;
            }
            // Such a code stays in the recent list, because a search of another kind or one that
            // shows deprecated entities may still want it.
            if (!qualifies || (summary.deprecated && !show_deprecated))
                continue;
            if (extent_code != 0 && GetExtentCode(code) != extent_code)
                continue;
            if (TextMatches(code, summary.name, lower_text))
                result.push_back(summary);
        }
        return result;
    }
    // The version-10 extent filter is a join and has to come first.
    const Filter extent = extent_code != 0 ? ExtentFilter(extent_code) : Filter();
    // An empty filter stands for no condition. The cast gives both branches of the conditional the
    // same type.
    const Filter deprecated = show_deprecated ? Filter() : static_cast<Filter>(SimpleFilter(30));
    const Filter text_filter = lower_text.empty() ? Filter() : TextFilter(lower_text);
    dao->GetSummaries(result, CombinedFilter(extent, TypeFilter(), deprecated, text_filter));
    return result;
}

CRSEntitySearch::CRSEntitySearch(int kind, EPSG_DB* database, bool show_deprecated)
    : EntitySearch(database, show_deprecated, "Coordinate Reference System", EntityType::CoordRefSys), kind(kind) {}

std::vector<std::string> CRSEntitySearch::GetFilterNames() {
    std::vector<std::string> names;
    // A category that is not offered keeps -1, which is no position in the list, so TypeFilter
    // cannot confuse it with an offered one.
    geographic3d_index = geographic2d_index = projected_index = vertical_index = compound_index =
        engineering_index = -1;
    // For example, kind 3 gives GEOGRAPHIC 2D at 0, PROJECTED at 1, RECENTLY USED at 2 and ALL at
    // 3, with 2 selected at first.
    const bool geo2d = kind == 0 || kind == 1 || kind == 3 || kind == 4;
    const bool geo3d = kind == 0 || kind == 1 || kind == 4;
    const bool projected = kind == 0 || kind == 2 || kind == 3 || kind == 4;
    if (geo2d)
        Push(names, geographic2d_index, "GEOGRAPHIC 2D");
    if (geo3d)
        Push(names, geographic3d_index, "GEOGRAPHIC 3D");
    if (projected)
        Push(names, projected_index, "PROJECTED");
    if (kind == 0)
        Push(names, compound_index, "COMPOUND");
    if (kind == 0 || kind == 6)
        Push(names, vertical_index, "VERTICAL");
    if (kind == 0 || kind == 7)
        Push(names, engineering_index, "ENGINEERING");
    AddClosingNames(names);
    return names;
}

int CRSEntitySearch::GetExtentCode(int code) {
    auto* dao = database ? database->GetCoordRefSysDAO() : nullptr;
    auto crs = dao ? dao->Get(code) : nullptr;
    if (!crs)
        return 0;
    // The version-10 model links an extent entity, while the older one keeps an area-of-use code
    // on the record. Zero means that there is none or that the code was not found.
    if (!database->IsV10Model())
        return crs->area_of_use_code;
    return crs->extent ? crs->extent->GetCode() : 0;
}

Filter CRSEntitySearch::TextFilter(const std::string& text_lower) const {
    return FilterByPartialCRSNameOrCode(text_lower);
}

// Returns false only for a code that is no longer in the database, which makes the caller forget
// it. A mismatch of kind is reported through qualifies instead. The database is used unchecked, as
// FindInDatabase has already got a DAO from it.
bool CRSEntitySearch::ReadRecent(int code, EntitySummary& summary, bool& qualifies) {
    auto crs = database->GetCoordRefSysDAO()->Get(code);
    if (!crs)
        return false;
    qualifies = crs->MatchesKindFilter(kind);
    summary.code = code;
    summary.name = crs->GetName();
    summary.description = CRSKindName(crs->coord_ref_sys_kind);
    summary.deprecated = crs->meta_data.deprecated;
    return true;
}

Filter CRSEntitySearch::ExtentFilter(int extent_code) const {
    if (database->IsV10Model())
        return FilterCRSByExtent(extent_code);
    return FilterCRSByArea(extent_code);
}

Filter CRSEntitySearch::TypeFilter() const {
    // ALL means all entities of this search's kind, so the kind still restricts the result.
    if (selected_filter == all_index)
        return FilterCRS(kind);
    if (selected_filter == geographic2d_index)
        return SimpleFilter(2);
    if (selected_filter == geographic3d_index)
        return SimpleFilter(3);
    if (selected_filter == projected_index)
        return SimpleFilter(4);
    if (selected_filter == compound_index)
        return SimpleFilter(9);
    if (selected_filter == vertical_index)
        return SimpleFilter(5);
    if (selected_filter == engineering_index)
        return SimpleFilter(6);
    // Reached when the selection is none of the positions above. FindInDatabase deals with the
    // recently used entry before it asks for this filter.
    return Filter();
}

CoordOpEntitySearch::CoordOpEntitySearch(int kind, EPSG_DB* database, bool show_deprecated)
    : EntitySearch(database, show_deprecated, "Coordinate Operation", EntityType::CoordOp), kind(kind) {}

std::vector<std::string> CoordOpEntitySearch::GetFilterNames() {
    std::vector<std::string> names;
    // With kind 0 the three categories get 0, 1 and 2, RECENTLY USED 3 and ALL 4. With kind 4
    // there is no CONVERSION entry, so TRANSFORMATION moves up to 0 and ALL to 3.
    conversion_index = transformation_index = concatenated_index = -1;
    if (kind == 0)
        Push(names, conversion_index, "CONVERSION");
    if (kind == 0 || kind == 4) {
        Push(names, transformation_index, "TRANSFORMATION");
        Push(names, concatenated_index, "CONCATENATED");
    }
    AddClosingNames(names);
    return names;
}

int CoordOpEntitySearch::GetExtentCode(int code) {
    auto* dao = database ? database->GetCoordOpDAO() : nullptr;
    auto op = dao ? dao->Get(code) : nullptr;
    if (!op)
        return 0;
    // As for reference systems, the data model decides whether the extent entity or the
    // area-of-use code is compared, and ExtentFilter has to make the same choice.
    if (!database->IsV10Model())
        return op->area_of_use_code;
    return op->extent ? op->extent->GetCode() : 0;
}

Filter CoordOpEntitySearch::TextFilter(const std::string& text_lower) const {
    return FilterByPartialCoordOpNameOrCode(text_lower);
}

bool CoordOpEntitySearch::ReadRecent(int code, EntitySummary& summary, bool& qualifies) {
    auto op = database->GetCoordOpDAO()->Get(code);
    if (!op)
        return false;
    // The summary's description is left as the caller passed it; only the reference system search
    // fills it in.
    qualifies = op->MatchesTypeFilter(kind);
    summary.code = code;
    summary.name = op->GetName();
    summary.deprecated = op->meta_data.deprecated;
    return true;
}

Filter CoordOpEntitySearch::ExtentFilter(int extent_code) const {
    if (database->IsV10Model())
        return FilterCoordOpByExtent(extent_code);
    return FilterCoordOpByArea(extent_code);
}

Filter CoordOpEntitySearch::TypeFilter() const {
    if (selected_filter == all_index)
        return FilterCoordOp(kind);
    // FilterCoordOp takes the same numbers as kind, so one category is chosen by passing its own
    // number, 1 to 3, in place of the kind of the search.
    if (selected_filter == conversion_index)
        return FilterCoordOp(1);
    if (selected_filter == transformation_index)
        return FilterCoordOp(2);
    if (selected_filter == concatenated_index)
        return FilterCoordOp(3);
    return Filter();
}

}  // namespace Gui
