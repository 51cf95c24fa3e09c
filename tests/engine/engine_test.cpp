#include "engine/engine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "engine/task.hpp"
#include "platform/image_decoder.hpp"
#include "tests/engine/engine_world.hpp"

namespace cruscotto {
namespace {

using testing::EngineWorld;

// The last two are already over when they are awaited. PrintTo uses the values as indexes into its
// table of names, so both must keep the same order.
enum class Wait { nextFrame, zeroSeconds, doneRequest };

// Records what the engine asks of it, in one shared journal.
class Probe : public Component {
public:
    static constexpr std::string_view kind = "Probe";
    std::string_view typeName() const override { return kind; }
    // The call is noted before anything can wait or throw, so the journal shows it even when the
    // routine then fails.
    void start() override {
        note("start");
        if (waitInStart) waitFrames();
        if (throwInStart) throw ParseError("\"x\" is not a number");
    }
    void update() override {
        note("update");
        if (onUpdate) onUpdate();
        if (throwInUpdate) throw MissingObject("no scene object named \"X\"");
        // The request is cleared before the wait begins; otherwise every later update would begin
        // another one.
        if (auto wait = std::exchange(waitInUpdate, std::nullopt)) waitOnce(*wait);
    }
    void pressed() override {
        note("press");
        if (auto wait = std::exchange(waitOnPress, std::nullopt)) waitOnce(*wait);
    }
    void released() override { note("release"); }
    void releasedOver() override { note("release-over"); }

    // Writes through the journal pointer, which is null until the test sets it, so it has to be
    // set before the first frame or start-up.
    void note(const std::string& what) { journal->push_back(object().name() + " " + what); }

    // Step 1 runs inside the call itself, step 2 after the updates of the next frame, and step 3
    // one frame later, since even a wait of zero seconds gives the frame up. Callers drop the
    // returned Task and the steps still run.
    Task waitFrames() {
        note("task step 1");
        co_await nextFrame();
        note("task step 2");
        co_await seconds(0);
        note("task step 3");
    }
    Task waitOneSecond() {
        note("wait 1 s at " + std::to_string(engine().frameCount()));
        co_await seconds(1);
        note("waited until " + std::to_string(engine().frameCount()));
    }
    // The throw comes after a suspension, so it happens while the engine resumes the task and
    // there is no caller to catch it. The note after it must not appear in the journal.
    Task failSecondStep() {
        note("fail step 1");
        co_await nextFrame();
        throw IndexOutOfRange("index 9 out of range");
        note("never");
    }
    Task failFirstStep() {
        throw ParseError("\"x\" is not a number");
        // Never reached, but needed: it makes this a coroutine. Without it the function would be
        // an ordinary one and the exception would go straight to the caller.
        co_return;
    }
    // Notes the frame number on both sides of the wait, so a resume in the same frame would show
    // as two equal numbers.
    Task waitOnce(Wait wait) {
        note("wait at " + std::to_string(engine().frameCount()));
        switch (wait) {
            case Wait::nextFrame:
                co_await nextFrame();
                break;
            case Wait::zeroSeconds:
                co_await seconds(0);
                break;
            case Wait::doneRequest: {
                auto done = std::make_shared<HttpRequest>();
                done->done = true;
                co_await untilDone(done);
                break;
            }
        }
        note("resumed at " + std::to_string(engine().frameCount()));
    }
    // The request is taken by value, so the coroutine keeps its own reference across the
    // suspension, after the caller's argument is gone.
    Task waitRequest(HttpRequestRef r) {
        co_await untilDone(r);
        note("request done");
    }

    std::vector<std::string>* journal = nullptr;
    std::function<void()> onUpdate;
    // Unlike the two optional waits, the throw flags are not cleared: an update that throws does
    // so in every frame.
    bool throwInUpdate = false;
    std::optional<Wait> waitInUpdate;  // begun by the next update, once
    std::optional<Wait> waitOnPress;   // begun by the next press, once
    bool throwInStart = false;
    bool waitInStart = false;
};

// The platform's three polls, noted in the same journal.
struct PolledHttp final : HttpClient {
    // Nothing is sent. The request stays pending until the next poll marks it done, which lets a
    // test choose the frame in which a reply arrives.
    HttpRequestRef get(const std::string& url, const ReplyLimits&) override {
        auto r = std::make_shared<HttpRequest>();
        r->url = url;
        pending.push_back(r);
        return r;
    }
    void poll() override {
        journal->push_back("HTTP poll");
        for (auto& r : pending) r->done = true;
        pending.clear();
    }
    std::vector<HttpRequestRef> pending;
    std::vector<std::string>* journal = nullptr;
};

// Only the poll matters here; the other answers are fixed and have no effect on the journal.
struct PolledLocation final : LocationService {
    bool isEnabledByUser() override { return true; }
    void start(float, float) override {}
    LocationStatus status() override { return LocationStatus::running; }
    LocationReading lastReading() override { return {}; }
    bool hasCurrentFix() override { return false; }
    void poll() override { journal->push_back("location poll"); }
    std::vector<std::string>* journal = nullptr;
};

struct PolledPictures final : ImageDecoder {
    using ImageDecoder::decode;
    // Decodes nothing: the tests want this class for its poll alone.
    std::optional<Image> decode(std::span<const std::uint8_t>, std::string&,
                                const PictureLimits&) override {
        return std::nullopt;
    }
    void poll() override { journal->push_back("picture poll"); }
    std::vector<std::string>* journal = nullptr;
};

class EngineTest : public ::testing::Test {
protected:
    Probe& probe(const std::string& name, SceneObject* parent = nullptr) {
        auto& p = w.attach<Probe>(w.add(name, parent));
        // Set straight after attaching, before any frame runs, because start already writes to it.
        p.journal = &journal;
        return p;
    }
    EngineWorld w;
    std::vector<std::string> journal;
};

// Scene order goes down each branch before the next root: "a" is added between "b" and "c" but
// comes after both, because they are children of "root". All the starts come before the first
// update, and the second frame has none.
TEST_F(EngineTest, StartsOnceInSceneOrderThenUpdatesEachFrame) {
    auto& root = w.add("root");
    probe("b", &root);
    probe("a");
    probe("c", &root);
    w.frames(2);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"b start", "c start", "a start", "b update", "c update",
                                        "a update", "b update", "c update", "a update"}));
}

TEST_F(EngineTest, InactiveObjectsStartWhenFirstActive) {
    auto& parent = w.add("parent");
    probe("child", &parent);
    parent.setActive(false);
    w.frames(2);
    EXPECT_TRUE(journal.empty());
    parent.setActive(true);
    w.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"child start", "child update"}));
}

// A kind with nothing to update still starts, on the first frame its object is active.
class StartOnly : public Component {
public:
    static constexpr std::string_view kind = "StartOnly";
    std::string_view typeName() const override { return kind; }
    void start() override { journal->push_back(object().name() + " start"); }
    std::vector<std::string>* journal = nullptr;
};

TEST_F(EngineTest, AComponentWithNothingToUpdateStartsWhenItsObjectIsFirstActive) {
    auto& parent = w.add("parent");
    w.attach<StartOnly>(w.add("quiet", &parent)).journal = &journal;
    probe("p");
    parent.setActive(false);
    w.frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"p start", "p update", "p update"}));
    journal.clear();
    parent.setActive(true);
    w.frames(2);
    // The late start falls in the frame of the activation and is not repeated in the frame after
    // it.
    EXPECT_EQ(journal, (std::vector<std::string>{"quiet start", "p update", "p update"}));
}

// What an update activates or deactivates counts in the same frame, for the routines after it;
// one activated and deactivated again before its turn does not run.
TEST_F(EngineTest, AnUpdateThatActivatesOrDeactivatesObjectsActsOnTheRestOfTheFrame) {
    auto& a = probe("a");
    auto& gone = w.add("gone");
    probe("b", &gone);
    auto& back = w.add("back");
    probe("c", &back);
    auto& blink = w.add("blink");
    probe("d", &blink);
    back.setActive(false);
    // "back" is inactive in this frame, so only "c" still has its start ahead of it. That is why a
    // "c start" is expected later, while "b" and "d" come back with an update alone.
    w.frames(1);
    journal.clear();
    a.onUpdate = [&] {
        gone.setActive(false);
        back.setActive(true);
        blink.setActive(false);
        blink.setActive(true);
        blink.setActive(false);
    };
    w.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a update", "c start", "c update"}));
    journal.clear();
    a.onUpdate = [&] {
        gone.setActive(true);
        blink.setActive(true);
    };
    w.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a update", "b update", "c update", "d update"}));
}

TEST_F(EngineTest, TaskStepsRunFirstInTheCallerThenAfterTheUpdatesOfLaterFrames) {
    auto& p = probe("p");
    w.frames(1);
    journal.clear();
    p.waitFrames();
    EXPECT_EQ(journal, (std::vector<std::string>{"p task step 1"}));
    w.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"p task step 1", "p update", "p task step 2"}));
    w.frames(1);
    EXPECT_EQ(journal.back(), "p task step 3");
}

TEST_F(EngineTest, SecondsResumeOnTheFirstFrameThatReachesTheTime) {
    auto& p = probe("p");
    // Steps of 0.25 s add up exactly in binary, so the due time of 1.25 is met to the digit and
    // not missed by a rounding error. Frame 1 ends at 0.25, frame 4 at 1.0 and frame 5 at 1.25.
    w.frames(1, 0.25);  // time 0.25
    p.waitOneSecond();  // due at 1.25
    w.frames(3, 0.25);  // 1.0
    EXPECT_EQ(journal.back(), "p update");
    w.frames(1, 0.25);  // 1.25
    EXPECT_EQ(journal.back(), "p waited until 5");
}

struct WaitCase {
    bool onPress;  // begun in a press handler, or else in a frame routine
    Wait wait;
};

// GoogleTest finds this overload by its parameter type and uses it to name the failing case in
// words instead of raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) {
    const char* waits[] = {"nextFrame", "seconds(0)", "untilDone(done)"};
    *os << waits[int(c.wait)] << (c.onPress ? " on press" : " in update");
}

// EngineTest is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class WaitBegunInAFrame : public EngineTest, public ::testing::WithParamInterface<WaitCase> {};

// Even a wait that is over at once (no time, a request already done) gives the frame up.
TEST_P(WaitBegunInAFrame, ResumesOnTheNextFrameNeverTheSameOne) {
    auto& p = probe("p");
    p.object().pressSensitive = true;
    w.frames(1);
    journal.clear();
    if (GetParam().onPress) {
        p.waitOnPress = GetParam().wait;
        w.engine->press(p.object());
    } else {
        p.waitInUpdate = GetParam().wait;
    }
    // The first of these is frame 2, where the wait begins, whether from the queued press or from
    // the update. Three are run so that a resume that came too late or twice would show as well.
    w.frames(3);
    std::erase(journal, "p update");
    std::erase(journal, "p press");
    EXPECT_EQ(journal, (std::vector<std::string>{"p wait at 2", "p resumed at 3"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitBegunInAFrame,
    ::testing::Values(WaitCase{false, Wait::nextFrame}, WaitCase{false, Wait::zeroSeconds},
                      WaitCase{false, Wait::doneRequest}, WaitCase{true, Wait::nextFrame},
                      WaitCase{true, Wait::zeroSeconds}, WaitCase{true, Wait::doneRequest}));

TEST_F(EngineTest, RequestWaitsEndWhenTheRequestIsDone) {
    auto& p = probe("p");
    w.frames(1);
    auto r = std::make_shared<HttpRequest>();
    p.waitRequest(r);
    w.frames(3);
    EXPECT_EQ(journal.back(), "p update");
    r->done = true;
    w.frames(1);
    EXPECT_EQ(journal.back(), "p request done");
}

TEST_F(EngineTest, AThrowingUpdateIsLoggedAndTheNextFrameRuns) {
    auto& p = probe("Speedo");
    probe("after");
    p.throwInUpdate = true;
    w.frames(2);
    auto logs = w.logLines();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0], "error: Probe on \"Speedo\" in update: no scene object named \"X\"");
    // The probe behind the failing one is updated in both frames, so an exception ends one routine
    // and not the rest of the frame.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "after update"), 2);
}

TEST_F(EngineTest, AThrowingTaskStepEndsThatTaskOnly) {
    auto& p = probe("p");
    w.frames(1);
    // Both tasks belong to the same probe and the failing one is begun first, so the second has to
    // survive a failure of its own component in the same round of task steps.
    p.failSecondStep();
    p.waitFrames();
    w.frames(3);
    EXPECT_EQ(
        w.logLines(),
        (std::vector<std::string>{"error: Probe on \"p\" in task step: index 9 out of range"}));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p never"), 0);
    EXPECT_EQ(journal.back(), "p update");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "p task step 3"), journal.end());
    EXPECT_EQ(w.engine->tasks().pending(), 0u);
}

TEST_F(EngineTest, AFailingFirstStepDoesNotReachTheCaller) {
    auto& p = probe("p");
    EXPECT_NO_THROW(p.failFirstStep());
    // No frame has been run: the error of a first step is caught and logged during the call.
    EXPECT_EQ(w.logLines().at(0), "error: Probe on \"p\" in task step: \"x\" is not a number");
}

TEST_F(EngineTest, PressesAndTheTwoReleaseKindsReachPressSensitiveObjects) {
    auto& p = probe("button");
    p.object().pressSensitive = true;
    auto& q = probe("plain");
    w.frames(1);
    journal.clear();
    w.engine->press(p.object());
    w.frames(1);
    // With true the object gets both calls, the plain release first and then release-over; with
    // false it gets the plain release only. The object that is not press-sensitive gets neither
    // the press nor the release.
    w.engine->release(true);
    w.frames(1);
    w.engine->press(p.object());
    w.engine->release(false);
    w.engine->press(q.object());
    w.engine->release(true);
    w.frames(1);
    std::erase(journal, "button update");
    std::erase(journal, "plain update");
    EXPECT_EQ(journal,
              (std::vector<std::string>{"button press", "button release", "button release-over",
                                        "button press", "button release"}));
}

TEST_F(EngineTest, ATouchBelongsToThePressOfItsFrameOrTheOneHeld) {
    SceneObject& a = w.add("A");
    SceneObject& b = w.add("B");
    b.addButton();
    w.frames(1);
    Engine& e = *w.engine;
    // Tells apart a frame without any touch from a touch that landed on no object.
    auto owner = [&]() -> std::string {
        const auto& t = e.touchThisFrame();
        return !t ? "no touch" : t->on ? t->on->name() : "nothing";
    };
    // Each step queues input, then runs a frame and reads the frame's touch.
    const struct Step {
        std::function<void()> queue;
        const char* owner;
    } steps[] = {
        {[&] {
             e.touch({1, 2});
         },
         "nothing"},
        {[&] {
             // The touch is queued before the press, yet belongs to it: the owner does not depend
             // on the order of the two within the frame.
             e.touch({1, 2});
             e.press(a);
         },
         "A"},
        {[&] {
             e.touch({3, 4});
         },
         "A"},  // held from the frame before
        {[&] {
             // The release ends the hold on A before the touch is given an owner, so the touch is
             // on nothing although A was held until this frame.
             e.release(true);
             e.touch({3, 4});
         },
         "nothing"},
        {[&] {
             e.pressButton(b);
             e.touch({5, 6});
         },
         "B"},
        {[&] { e.releaseButton(true); }, "no touch"},
    };
    // The steps build on each other, since a press stays held into the next one, so they cannot be
    // reordered or run singly. The last has no touch queued and shows that the touch of the frame
    // before is not kept.
    for (const Step& s : steps) {
        s.queue();
        w.frames(1);
        EXPECT_EQ(owner(), s.owner);
    }
    e.touch({7, 8});
    e.touch({9, 10});
    w.frames(1);
    ASSERT_TRUE(e.touchThisFrame());
    EXPECT_EQ(e.touchThisFrame()->at.x, 9) << "the last touch of the frame";
}

TEST_F(EngineTest, LookupsOfMissingThingsGiveNoneOrThrow) {
    auto& o = w.add("Only");
    // Each lookup comes in two kinds: find and findComponent answer a miss with null, while
    // require, child, component and requireRenderer throw.
    EXPECT_EQ(w.scene().find("only"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(w.scene().find("Only"), &o);
    EXPECT_THROW(w.scene().require("Nope"), MissingObject);
    EXPECT_THROW(o.child(0), IndexOutOfRange);
    EXPECT_EQ(o.findComponent<Probe>(), nullptr);
    EXPECT_THROW(o.component<Probe>(), MissingComponent);
    EXPECT_THROW(o.component("Probe"), MissingComponent);
    EXPECT_THROW(o.requireRenderer(), MissingComponent);
}

TEST_F(EngineTest, WorldEulerAnglesComposeThroughParents) {
    auto& parent = w.add("parent");
    auto& child = w.add("child", &parent);
    parent.setLocalEulerAngles({0, 90, 0});
    child.setLocalEulerAngles({0, 45, 0});
    EXPECT_NEAR(child.eulerAngles().y, 135, 1e-3);
    EXPECT_NEAR(child.localEulerAngles().y, 45, 1e-3);
    parent.setLocalPosition({1, 0, 0});
    child.setLocalPosition({0, 0, 1});
    // The parent's quarter turn about Y carries the child's offset (0, 0, 1) to (1, 0, 0), and the
    // parent's own position adds 1 more, so x is 2 and z is 0.
    EXPECT_NEAR(child.worldPosition().x, 2, 1e-5);
    EXPECT_NEAR(child.worldPosition().z, 0, 1e-5);
}

TEST_F(EngineTest, AFrameRunsThePollsThenInputThenUpdatesThenTasks) {
    PolledHttp http;
    PolledLocation location;
    PolledPictures pictures;
    http.journal = location.journal = pictures.journal = &journal;
    w.engine->services().httpIn = &http;
    w.engine->services().locationIn = &location;
    w.engine->services().imagesIn = &pictures;
    auto& p = probe("p");
    p.object().pressSensitive = true;
    w.frames(1);
    p.waitFrames();
    w.engine->press(p.object());
    // Cleared only now, so that the polls of the first frame and the task's first step, noted
    // during the call, are left out.
    journal.clear();
    w.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"HTTP poll", "location poll", "picture poll",
                                                 "p press", "p update", "p task step 2"}));
}

TEST_F(EngineTest, ARequestDoneByThisFramesPollResumesItsTaskInThisFrame) {
    PolledHttp http;
    http.journal = &journal;
    w.engine->services().httpIn = &http;
    auto& p = probe("p");
    w.frames(1);
    // Begun after the first frame, so its poll has not seen this request; the poll of the next
    // frame marks it done, ahead of the task steps that check it.
    p.waitRequest(http.get("http://127.0.0.1/", ReplyLimits::text(0)));
    auto done = std::make_shared<HttpRequest>();
    done->done = true;
    p.waitRequest(done);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p request done"), 0)
        << "a request done already still waits for the next frame";
    journal.clear();
    w.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"HTTP poll", "p update", "p request done",
                                                 "p request done"}));
}

TEST_F(EngineTest, AWaitBegunDuringStartUpEndsInTheFirstFrame) {
    auto& p = probe("p");
    p.waitInStart = true;
    w.engine->startUp();
    // Start-up runs the start routines but no task steps, so the wait begun there is still open
    // until the first frame, which in turn does not start the probe again.
    EXPECT_EQ(journal, (std::vector<std::string>{"p start", "p task step 1"}));
    w.frames(1);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"p start", "p task step 1", "p update", "p task step 2"}));
}

TEST_F(EngineTest, TasksOfAnInactiveObjectGoOnWhileItsUpdatesStop) {
    auto& p = probe("p");
    w.frames(1);
    p.waitFrames();
    // Deactivating the object stops its updates, while the task already begun keeps its place and
    // takes one step in each of the two frames.
    p.object().setActive(false);
    journal.clear();
    w.frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"p task step 2", "p task step 3"}));
}

TEST_F(EngineTest, AFailingStartIsLoggedOnceAndTheUpdatesStillRun) {
    auto& p = probe("p");
    p.throwInStart = true;
    w.frames(2);
    EXPECT_EQ(w.logLines(),
              (std::vector<std::string>{"error: Probe on \"p\" in start: \"x\" is not a number"}));
    // A start that throws counts as done: it is not tried again in the second frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"p start", "p update", "p update"}));
}

}  // namespace
}  // namespace cruscotto
