/*
 * Drives the entity factory against an in-memory store instead of a database. One test feeds the
 * type numbers to NewEntity; the other creates axes, a unit and a coordinate system, then checks
 * codes, fields and metadata. That second test keeps a single store throughout, so its refuse flag
 * is raised only after the successful creations have been checked.
 */
#include <gtest/gtest.h>

#include "epsg/EntityFactory.h"

using namespace Domain::EPSG;

namespace {

// Stands in for the database: hands out user codes from a base and can refuse every save.
class RecordingStore : public EntityStore {
public:
    EntityPtr Add(EntityPtr entity) override {
        if (refuse) return nullptr;
        // Code 0 means the store picks one: the first axis gets 33000 and the counter moves to
        // 33001, while a given code such as 40000 stays.
        if (entity->GetCode() == 0) entity->SetCode(next_code++);
        stored.push_back(entity);
        return entity;
    }
    bool refuse = false;
    int next_code = 33000;
    std::vector<EntityPtr> stored;
};

}  // namespace

TEST(EntityFactoryTest, TypeSwitchMakesEveryClass) {
    for (int t = 0; t < ENTITY_TYPE_COUNT; ++t) {
        const EntityPtr e = NewEntity(static_cast<EntityType>(t));
        ASSERT_NE(e, nullptr) << t;
        EXPECT_EQ(static_cast<int>(e->GetEntityType()), t);
    }
    EXPECT_EQ(NewEntity(static_cast<EntityType>(17)), nullptr);
}

TEST(EntityFactoryTest, CreatesAndStores) {
    RecordingStore store;
    EPSG_EntityFactory factory(&store);
    // Unit 9122 must be stored as 9102; the other three codes, 0 included, pass through unchanged.
    for (const auto& [given, stored] : std::vector<std::pair<int, int>>{{9122, 9102}, {9102, 9102}, {9001, 9001}, {0, 0}}) {
        const CoordAxisPtr axis = factory.CreateCoordAxis(0, 33001, 9906, "east", "E", given, 1);
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->uom_code, stored) << given;
    }
    EXPECT_EQ(store.stored.front()->GetCode(), 33000) << "code 0 takes the next user code";

    EntityMetaData meta;
    meta.remarks = "from a UKOOA header";
    meta.integrity_status = 3;
    meta.integrity_errors = {"checked"};
    const UOMPtr unit = factory.CreateUOM(40000, "link", 0, 9001, 0.201168, 1, meta);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetCode(), 40000);
    EXPECT_EQ(unit->target_uom_code, 9001);
    EXPECT_EQ(unit->factor_b, 0.201168);
    EXPECT_EQ(unit->meta_data.remarks, "from a UKOOA header");
    EXPECT_EQ(unit->GetIntegrityStatus(), 3);
    EXPECT_EQ(unit->GetIntegrityErrors(), std::vector<std::string>{"checked"});

    const CoordSysPtr cs = factory.CreateCoordSys(0, "Cartesian 2D CS", 0, 2, meta);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->dimension, 2);
    EXPECT_EQ(cs->axis1, nullptr) << "axes are made separately";
    EXPECT_EQ(cs->meta_data.integrity_errors.size(), 1u);

    // A refused save must reach the caller as null from each create call, and so must a factory
    // that has no store at all.
    store.refuse = true;
    EXPECT_EQ(factory.CreateUOM(0, "x", 0, 9001, 1, 1, meta), nullptr);
    EXPECT_EQ(factory.CreateCoordSys(0, "x", 0, 2, meta), nullptr);
    EXPECT_EQ(factory.CreateCoordAxis(0, 1, 1, "", "", 9001, 1), nullptr);
    EXPECT_EQ(EPSG_EntityFactory(nullptr).CreateUOM(0, "x", 0, 9001, 1, 1, meta), nullptr);
}
