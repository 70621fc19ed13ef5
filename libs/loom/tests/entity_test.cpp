/*
 * Checks the life of entities: how ids are numbered, how strong and weak handles are counted, how
 * state is leased for updates, and how handles left at teardown are reported. An entity is
 * released in two steps: dropping the last strong handle queues it, and a later flush or
 * take_released removes its state. Most tests run inside TestAppContext's update, which flushes
 * effects when it ends. A few flush by hand first, because the effect announcing a new entity
 * holds a handle of its own and would change the counts.
 */
#include "loom/entity/entity_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "loom/app/app.h"
#include "loom-testing/test_app_context.h"

namespace loom::tests {

struct Counter {
  int value = 0;
};

// State that owns a strong handle, used to make one entity keep another alive.
struct Holder {
  std::optional<entity::Entity<Counter>> held;
};

using app::App;
using app::Context;
using entity::Entity;
using entity::EntityId;

// The value is captured by copy, so the builder does not depend on this function's parameter. The
// leak tests also look for this function's name in a backtrace.
Entity<Counter> make_counter(App& app, int value = 0) {
  return app.new_entity<Counter>([value](Context<Counter>&) { return Counter {value}; });
}

TEST(Entity, IdsCountFromOneAndReusedSlotsGetTheNextOddVersion) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) {
    auto a = make_counter(app);
    auto b = make_counter(app);
    auto c = make_counter(app);
    EXPECT_EQ(a.entity_id().debug(), "EntityId(1v1)");
    EXPECT_EQ(b.entity_id().debug(), "EntityId(2v1)");
    EXPECT_EQ(c.entity_id().debug(), "EntityId(3v1)");
    b = Entity<Counter>();
    // The slot is freed by the flush and not by the drop above, so d can take slot 2 only after
    // this call. Its version goes from 1 to 3, which keeps an old id from matching the new entity.
    app.flush_effects();
    auto d = make_counter(app);
    EXPECT_EQ(d.entity_id().debug(), "EntityId(2v3)");
  });
  EXPECT_EQ(EntityId::null().debug(), "EntityId(null)");
}

TEST(Entity, LastHandleQueuesOnceAndWeakHandlesNeverRevive) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) {
    auto a = make_counter(app, 5);
    app.flush_effects();  // the EntityAdded effect holds a handle until delivered
    auto copy = a;
    auto weak = a.downgrade();
    auto table = app.entities().count_table();
    // The two are a and copy; the weak handle is not counted.
    EXPECT_EQ(table->count(a.entity_id()), 2u);
    const EntityId id = a.entity_id();
    copy = Entity<Counter>();
    // This drop takes the count from 1 to 0 and queues the entity; the drop of copy before it only
    // lowered the count.
    a = Entity<Counter>();
    // Upgrading depends on the count and not on the stored state, so it fails even though the
    // state is still in the map.
    EXPECT_FALSE(weak.upgrade().has_value());
    EXPECT_TRUE(app.entities().contains(id));  // still stored until the cycle runs
    auto released = app.entities().take_released();
    // Two handles were dropped but there is one entry, and it hands over the state together with
    // the id.
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].first, id);
    EXPECT_EQ(released[0].second.get<Counter>()->value, 5);
  });
}

TEST(Entity, HandlesClonedAndDroppedAcrossThreads) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) {
    auto a = make_counter(app);
    app.flush_effects();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      // Captured by value, so each thread owns a handle for as long as it runs.
      threads.emplace_back([a] {
        for (int i = 0; i < 500; ++i) {
          Entity<Counter> copy = a;
          auto weak = copy.downgrade();
          auto up = weak.upgrade();
          // copy is alive at this point, so the count cannot be zero and the upgrade has to
          // succeed whatever the other threads do.
          EXPECT_TRUE(up.has_value());
        }
      });
    }
    for (auto& thread : threads) thread.join();
    // Read after the joins, when the threads' own handles are gone as well. A lost or doubled
    // count in the 2000 rounds would leave something other than 1.
    EXPECT_EQ(app.entities().count_table()->count(a.entity_id()), 1u);
  });
}

TEST(Entity, StoreKeepsTheNewerVersion) {
  entity::EntityMap map;
  EntityId old_id = map.reserve();
  map.insert_entity(old_id, AnyBox::make<Counter>(Counter {1}));
  // The same slot two versions later, the step a reused slot takes.
  EntityId newer {old_id.version + 2, old_id.index};
  map.insert_entity(newer, AnyBox::make<Counter>(Counter {2}));
  map.insert_entity(old_id, AnyBox::make<Counter>(Counter {3}));  // older: dropped
  // Reading 2 shows both halves: the newer state replaced 1, and the late insert of 3 under the
  // old id did not replace it.
  EXPECT_EQ(map.read<Counter>(newer).value, 2);
  // The map's own reservation is still counted; release it.
  (void)map.take_entity_state(newer);
}

TEST(Entity, EndingAnUpdateGuardNotifiesAndAPlainLeaseDoesNot) {
  loom_testing::TestAppContext cx;
  int notified = 0;
  auto counter = cx.update([](App& app) { return make_counter(app); });
  auto subscription = cx.update([&](App& app) {
    return app.observe(counter, [&](Entity<Counter>, App&) { ++notified; });
  });
  cx.update([&](App& app) { counter.update(app, [](Counter& c, Context<Counter>&) { ++c.value; }); });
  // The value did change, but an update that does not ask for a notification leaves the observers
  // alone.
  EXPECT_EQ(notified, 0);
  cx.update([&](App& app) {
    auto guard = app.borrow_entity(counter);
    guard->value += 1;
    // Ending the guard is what notifies. The observer runs in the flush at the end of this update,
    // so the count is checked after it.
    guard.end();
  });
  EXPECT_EQ(notified, 1);
  cx.update([&](App& app) { EXPECT_EQ(counter.read(app).value, 2); });
}

TEST(Entity, ReleasedWhileLeasedYieldsNothingAndTheStateStays) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) {
    auto counter = make_counter(app, 9);
    const EntityId id = counter.entity_id();
    auto lease = app.entities().lease<Counter>(id);
    counter = Entity<Counter>();
    EXPECT_TRUE(app.entities().take_released().empty());
    // A lease must be handed back explicitly; one that is merely destroyed stops the program, as
    // ALeaseDroppedUnendedStops shows.
    app.entities().end_lease(lease);
    EXPECT_TRUE(app.entities().contains(id));
  });
}

TEST(EntityDeathTest, ReadingWhileLeasedStops) {
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](App& app) {
          auto counter = make_counter(app);
          // The state is leased out while the callback runs, so a read of the same entity finds it
          // taken. Inside an update, use the reference passed in.
          counter.update(app, [&](Counter&, Context<Counter>&) { (void)counter.read(app); });
        });
      },
      "cannot read loom::tests::Counter while it is already being updated");
}

TEST(EntityDeathTest, LeasingTwiceStops) {
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](App& app) {
          auto counter = make_counter(app);
          counter.update(app, [&](Counter&, Context<Counter>& cx) {
            // The inner update needs a lease on state that the outer one still holds. The app
            // comes from the context, since that is how a callback reaches it.
            counter.update(cx.app(), [](Counter&, Context<Counter>&) {});
          });
        });
      },
      "cannot lease loom::tests::Counter while it is already being updated");
}

TEST(EntityDeathTest, ALeaseDroppedUnendedStops) {
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](App& app) {
          auto counter = make_counter(app);
          // Nothing ends this lease before the scope closes, so its destructor stops the program.
          auto lease = app.entities().lease<Counter>(counter.entity_id());
        });
      },
      "Leases must be ended with EntityMap::end_lease");
}

// The handle is declared outside the inner block, so it is still alive when the context is torn
// down, which is when leaks are looked for. The parentheses are escaped because the message is
// matched as a pattern.
TEST(EntityDeathTest, LeakedHandleIsReportedWithoutBacktrace) {
  EXPECT_DEATH(
      {
        unsetenv("LEAK_BACKTRACE");
        Entity<Counter> leaked;
        {
          loom_testing::TestAppContext cx;
          leaked = cx.update([](App& app) { return make_counter(app); });
        }
      },
      "Leaked handle for entity loom::tests::Counter \\(EntityId\\(1v1\\)\\): \\(export LEAK_BACKTRACE to find "
      "allocation site\\)");
}

TEST(EntityDeathTest, LeakedHandleIsReportedWithItsCreationBacktrace) {
  // This style starts the test program afresh for the child instead of only forking it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        setenv("LEAK_BACKTRACE", "1", 1);
        // Called through a pointer the optimiser cannot see through: the
        // creating frame is make_counter itself, not a copy inlined into
        // the test or a clone specialised for the argument.
        static Entity<Counter> (*volatile make)(App&, int) = &make_counter;
        Entity<Counter> leaked;
        {
          loom_testing::TestAppContext cx;
          leaked = cx.update([](App& app) { return make(app, 0); });
        }
      },
      "Leaked handle for entity loom::tests::Counter \\(EntityId\\(1v1\\)\\):\n.*make_counter");
}

// A handle kept past its application, gone while an exception unwound (no
// leak stop then).
std::optional<Entity<Counter>> counter_outliving_its_app() {
  std::optional<Entity<Counter>> kept;
  try {
    loom_testing::TestAppContext cx;
    kept = cx.update([](App& app) { return make_counter(app); });
    // Leaving by an exception destroys the context while kept still holds a handle; a normal
    // return from the block would have stopped the program with a leak report.
    throw std::runtime_error("unwind");
  } catch (const std::runtime_error&) {
  }
  return kept;
}

// Such a handle stays safe to downgrade and drop; it upgrades to nothing.
TEST(Entity, AHandleOutlivingItsMapWhileUnwindingDropsSafely) {
  auto kept = counter_outliving_its_app();
  auto weak = kept->downgrade();
  EXPECT_FALSE(weak.upgrade().has_value());
  // Drops the last handle when there is no map left to queue the release in; the weak handle must
  // still answer with nothing afterwards.
  kept.reset();
  EXPECT_FALSE(weak.upgrade().has_value());
}

// Copying would have to add a reference to a map that no longer exists, so it stops, while
// downgrading and dropping the same handle are allowed.
TEST(EntityDeathTest, CloningAHandleAfterItsMapIsGoneStops) {
  EXPECT_DEATH(
      {
        auto kept = counter_outliving_its_app();
        Entity<Counter> copy = *kept;
      },
      "cannot clone an entity handle after its entity map is gone");
}

TEST(Entity, LeakRecordKeepsTheCreationTypeName) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) {
    auto counter = make_counter(app);
    // Gets rid of the handle held by the effect for the new entity, which would otherwise be a
    // fourth entry in the report.
    app.flush_effects();
    auto copy = counter;
    auto upgraded = counter.downgrade().upgrade();
    auto report = app.entities().count_table()->leak_report();
    // Three handles, one record, all under the creation name.
    std::size_t entries = 0;
    for (auto pos = report.find("Leaked handle for entity loom::tests::Counter"); pos != std::string::npos;
         pos = report.find("Leaked handle for entity loom::tests::Counter", pos + 1))
      ++entries;
    // One entry each for the original, its copy and the one upgraded from a weak handle, so every
    // way of getting a handle leaves a record.
    EXPECT_EQ(entries, 3u);
    EXPECT_EQ(report.find("<unknown>"), std::string::npos);
  });
}

TEST(Entity, StatesHoldingHandlesOfOtherEntitiesAreTornDownCleanly) {
  loom_testing::TestAppContext cx;
  cx.update([](App& app) {
    auto inner = make_counter(app);
    // Inner now has two owners, the local variable and outer's state. It can be released only once
    // outer's state has been destroyed, so the flush has to deal with a release caused by another
    // release.
    auto outer = app.new_entity<Holder>([&](Context<Holder>&) { return Holder {inner}; });
    (void)outer;
  });
  // Dropped by the update's end: both entities are released in the flush.
}

}  // namespace loom::tests
