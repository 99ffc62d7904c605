// TouchRecord: start, moves inside and outside the design area, end.
#include "app/touch_record.h"

#include <gtest/gtest.h>

#include "engine/event/touch.h"

TEST(TouchRecordTest, RecordsOnlyInsideTheDesignArea) {
    TouchRecord rec;
    // Beg refuses a start outside the area, so Record and End find nothing active and return false
    // too.
    engine::Touch outside(0, {800, 10});
    EXPECT_FALSE(rec.Beg(3, &outside));
    EXPECT_FALSE(rec.Record(&outside));
    EXPECT_FALSE(rec.End(&outside));

    engine::Touch t(0, {100, 100});
    ASSERT_TRUE(rec.Beg(3, &t));
    EXPECT_EQ(rec.id, 3);
    t.moveTo({130, 140});
    EXPECT_TRUE(rec.Record(&t));
    // The move is (30, 40) from the start, so the straight distance is 50.
    EXPECT_FLOAT_EQ(rec.Distance(), 50.0f);
    t.moveTo({110, 100});
    rec.Record(&t);
    EXPECT_FLOAT_EQ(rec.Distance(), 10.0f);
    // The distance fell to 10, but the maximum keeps the earlier 50.
    EXPECT_FLOAT_EQ(rec.MaxDistance(), 50.0f);
    EXPECT_EQ(rec.previous, engine::Vec2(130, 140));
    t.moveTo({-1, 100});  // left the area: not recorded, still active
    EXPECT_TRUE(rec.Record(&t));
    EXPECT_EQ(rec.current, engine::Vec2(110, 100));
    EXPECT_TRUE(rec.End(&t));
    EXPECT_FALSE(rec.IsInRecord());
    // The first End closed the record.
    EXPECT_FALSE(rec.End(&t));
}
