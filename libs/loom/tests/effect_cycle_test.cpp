/*
 * These tests drive an App through a TestAppContext and check how often, and in what order, queued
 * effects reach their callbacks. A typical test registers a callback in one `cx.update`, triggers
 * it in a later one, and reads a captured counter or log after that call returns, so effects are
 * expected to be delivered by the end of the update. Each Subscription is held in a local while
 * its callback is wanted. The death tests at the end check that misuse stops the process with a
 * given message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "loom/app/app.h"
#include "loom-testing/test_app_context.h"
#include "scheduler/block_on.h"

namespace loom::tests {

using app::App;
using app::Context;
using entity::Entity;
using subscription::Subscription;

struct Model {
  int value = 0;
};
struct Note {
  std::string text;
};
struct OtherEvent {};
struct Theme {
  int version = 0;
};

Entity<Model> make_model(App& app) {
  return app.new_entity<Model>([](Context<Model>&) { return Model {}; });
}

TEST(EffectCycle, NotifiesAreDeduplicatedUntilDelivered) {
  loom_testing::TestAppContext cx;
  std::vector<std::string> log;
  auto model = cx.update([](App& app) { return make_model(app); });
  Subscription sub = cx.update([&](App& app) {
    return app.observe(model, [&](Entity<Model> m, App& app) {
      log.push_back("observed");
      // The size check ends the loop: without it every delivery would queue another one. The three
      // notifies below collapse into one delivery, which logs once and queues a notify that is no
      // longer a duplicate, so the log ends with two entries.
      if (log.size() == 1) app.notify(m.entity_id());  // queues a fresh one
    });
  });
  cx.update([&](App& app) {
    for (int i = 0; i < 3; ++i) app.notify(model.entity_id());
  });
  EXPECT_EQ(log, (std::vector<std::string> {"observed", "observed"}));
}

TEST(EffectCycle, GlobalChangesAreDeduplicatedUntilDelivered) {
  loom_testing::TestAppContext cx;
  int seen = 0;
  Subscription sub = cx.update([&](App& app) {
    app.set_global(Theme {});
    return app.observe_global<Theme>([&](App&) { ++seen; });
  });
  // Two changes in one update give one callback. The `set_global` above was queued before the
  // observer existed, so it must not count either, or `seen` would be 2 here.
  cx.update([](App& app) {
    app.global_mut<Theme>().version++;
    app.global_mut<Theme>().version++;
  });
  EXPECT_EQ(seen, 1);
  cx.update([](App& app) { app.update_global<Theme>([](Theme& t, App&) { ++t.version; }); });
  EXPECT_EQ(seen, 2);
  // Merging the callbacks loses no writes: two increments in the first update and one in the
  // second take `version` from 0 to 3.
  cx.update([](App& app) { EXPECT_EQ(app.global<Theme>().version, 3); });
}

TEST(EffectCycle, AGlobalsRevisionMovesOnWithEveryChangeAndOnlyThen) {
  loom_testing::TestAppContext cx;
  struct Step {
    const char* name;
    std::function<void(App&)> act;
    bool moves;
  };
  // The steps run in order against one App and each relies on the state left by the last: "read"
  // needs the stored Theme, and "stored again" finds it absent because "removed" has just taken
  // it. Inserting or reordering steps can change what a later one tests.
  const std::vector<Step> steps {
      {"stored", [](App& app) { app.set_global(Theme {}); }, true},
      {"read", [](App& app) { (void)app.global<Theme>(); }, false},
      {"updated", [](App& app) { app.update_global<Theme>([](Theme& t, App&) { ++t.version; }); }, true},
      {"taken for change", [](App& app) { ++app.global_mut<Theme>().version; }, true},
      {"another global stored", [](App& app) { app.set_global(Model {}); }, false},
      {"removed", [](App& app) { (void)app.remove_global<Theme>(); }, true},
      {"stored again", [](App& app) { app.default_global<Theme>(); }, true},
  };
  // The baseline is read before a Theme has been stored, so asking for the revision of an absent
  // global has to work.
  std::uint64_t last = cx.update([](App& app) { return app.global_revision<Theme>(); });
  for (const auto& step : steps) {
    // Acting and reading inside the same update means the revision must move with the change
    // itself, without waiting for effects to be delivered.
    const std::uint64_t now = cx.update([&](App& app) {
      step.act(app);
      return app.global_revision<Theme>();
    });
    EXPECT_EQ(now != last, step.moves) << step.name;
    last = now;
  }
}

TEST(EffectCycle, DeferredRunsAfterEverythingQueuedBeforeIt) {
  loom_testing::TestAppContext cx;
  std::vector<std::string> log;
  cx.update([&](App& app) {
    // When this callback runs, "second" is already queued, so the nested defer goes behind it
    // instead of running at once.
    app.defer([&](App& app) {
      log.push_back("first");
      app.defer([&](App&) { log.push_back("nested"); });
    });
    app.defer([&](App&) { log.push_back("second"); });
  });
  EXPECT_EQ(log, (std::vector<std::string> {"first", "second", "nested"}));
}

TEST(EffectCycle, AnEntityDroppedInsideAnObserverIsReleasedBeforeTheNextEffect) {
  loom_testing::TestAppContext cx;
  std::vector<std::string> log;
  auto watched = cx.update([](App& app) { return make_model(app); });
  // The optional lets the observer drop the entity's handle from inside its callback, and the
  // shared pointer keeps that optional alive for as long as the callback holds its copy.
  auto doomed = std::make_shared<std::optional<Entity<Model>>>();
  std::vector<Subscription> subs;
  cx.update([&](App& app) {
    *doomed = make_model(app);
    // This subscription must not keep the entity alive, since the release is expected as soon as
    // the handle in `doomed` is reset.
    subs.push_back(app.observe_release(**doomed, [&](Model&, App&) { log.push_back("released"); }));
    subs.push_back(app.observe(watched, [&, doomed](Entity<Model>, App&) {
      log.push_back("observer");
      doomed->reset();
    }));
  });
  // Both effects are queued before either runs, so "next effect" is already waiting when the
  // observer drops the entity. The release still has to come ahead of it.
  cx.update([&](App& app) {
    app.notify(watched.entity_id());
    app.defer([&](App&) { log.push_back("next effect"); });
  });
  EXPECT_EQ(log, (std::vector<std::string> {"observer", "released", "next effect"}));
}

TEST(EffectCycle, ASubscriptionMadeDuringAnUpdateMissesEffectsQueuedBeforeIt) {
  loom_testing::TestAppContext cx;
  int seen = 0;
  auto model = cx.update([](App& app) { return make_model(app); });
  // The order inside this update is the point: the notify is queued first and the observer added
  // second, so `seen` stays 0 although delivery happens after the observer exists.
  Subscription sub = cx.update([&](App& app) {
    app.notify(model.entity_id());
    return app.observe(model, [&](Entity<Model>, App&) { ++seen; });
  });
  EXPECT_EQ(seen, 0);
  cx.update([&](App& app) { app.notify(model.entity_id()); });
  EXPECT_EQ(seen, 1);
}

TEST(EffectCycle, NewEntitiesOutsideWindowsCarryNoWindow) {
  loom_testing::TestAppContext cx;
  int created = 0;
  // Starts as true so that the check below passes only if the callback ran and was given a null
  // window.
  bool had_window = true;
  Subscription sub = cx.update([&](App& app) {
    return app.observe_new<Model>([&](Model& model, window::Window* window, Context<Model>&) {
      ++created;
      had_window = window != nullptr;
      // The callback receives the entity's real state, so 42 replaces the 0 that `make_model` set
      // and is what a later read returns.
      model.value = 42;
    });
  });
  auto model = cx.update([](App& app) { return make_model(app); });
  EXPECT_EQ(created, 1);
  EXPECT_FALSE(had_window);
  cx.update([&](App& app) { EXPECT_EQ(model.read(app).value, 42); });
}

TEST(EffectCycle, EventsReachOnlyListenersOfTheirType) {
  loom_testing::TestAppContext cx;
  std::vector<std::string> notes;
  int other = 0;
  auto model = cx.update([](App& app) { return make_model(app); });
  std::vector<Subscription> subs;
  cx.update([&](App& app) {
    // Both listeners watch the same entity, so only the event type decides which one runs. The two
    // Notes must leave `other` at 0.
    subs.push_back(app.subscribe<Model, OtherEvent>(model, [&](Entity<Model>, const OtherEvent&, App&) { ++other; }));
    subs.push_back(app.subscribe<Model, Note>(model, [&](Entity<Model>, const Note& note, App&) {
      notes.push_back(note.text);
    }));
  });
  cx.update([&](App& app) {
    model.update(app, [](Model&, Context<Model>& cx) {
      cx.emit(Note {"one"});
      cx.emit(Note {"two"});
    });
  });
  EXPECT_EQ(notes, (std::vector<std::string> {"one", "two"}));
  EXPECT_EQ(other, 0);
  cx.update([&](App& app) { model.update(app, [](Model&, Context<Model>& cx) { cx.emit(OtherEvent {}); }); });
  EXPECT_EQ(other, 1);
  // Read in an update of its own, after the emitting ones have finished, to show that delivered
  // events do not pile up in the arena.
  cx.update([](App& app) { EXPECT_EQ(app.event_arena().len(), 0u); });
}

TEST(EffectCycle, EntityContextObservesWithItsOwnState) {
  loom_testing::TestAppContext cx;
  struct Mirror {
    int copies = 0;
    Subscription sub;
  };
  auto source = cx.update([](App& app) { return make_model(app); });
  auto mirror = cx.update([&](App& app) {
    return app.new_entity<Mirror>([&](Context<Mirror>& cx) {
      Mirror m;
      // The subscription is stored in the entity it serves, so the observation lasts as long as
      // that state. The callback is handed `self`, which avoids capturing the local `m` that is
      // about to be returned.
      m.sub = cx.observe(source, [](Mirror& self, Entity<Model>, Context<Mirror>&) { ++self.copies; });
      return m;
    });
  });
  cx.update([&](App& app) { source.update(app, [](Model&, Context<Model>& cx) { cx.notify(); }); });
  cx.update([&](App& app) { EXPECT_EQ(mirror.read(app).copies, 1); });
}

TEST(App, StartsWithTheNoOperationHttpClient) {
  loom_testing::TestAppContext cx;
  auto client = cx.update([](App& app) { return app.http_client(); });
  auto result = scheduler::block_on(client->post_json("http://127.0.0.1:9/x", http_client::AsyncBody()));
  ASSERT_TRUE(result.is_error());
  // The exact text matters: a client that really tried to connect would also return an error, but
  // a different one.
  EXPECT_EQ(result.error().display(), "http client is not provided");
}

// The whole scenario sits inside EXPECT_DEATH because the statement runs in a child process, and
// objects made outside it would not see its effects.
TEST(EffectCycleDeathTest, AnEventBoxKeptPastTheCycleStops) {
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        arena::AnyArenaBox kept;
        auto model = cx.update([](App& app) { return make_model(app); });
        Subscription sub = cx.update([&](App& app) {
          return app.subscribe<Model, Note>(model, [](Entity<Model>, const Note&, App&) {});
        });
        cx.update([&](App& app) {
          app.emit(model.entity_id(), Note {"x"});
          // The box is assigned to a variable that outlives the update. The arena is cleared when
          // the effects have been delivered, so the `get()` afterwards must abort instead of
          // reading the old Note.
          kept = arena::AnyArenaBox(app.event_arena().alloc(Note {"kept"}));
        });
        (void)kept.get();
      },
      "attempted to dereference an ArenaRef after its Arena was cleared");
}

TEST(EffectCycleDeathTest, AMissingGlobalStopsWithItsTypeName) {
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](App& app) { (void)app.global<Theme>(); });
      },
      "no global of type loom::tests::Theme exists");
}

}  // namespace loom::tests
