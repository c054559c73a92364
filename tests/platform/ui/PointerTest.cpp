// Presses on the UI: the top-most raycast target wins (scene order, inactive panels, raycast
// flags, masks), buttons click on a release over them, handlers bubble up to their owner, and a
// press the UI takes is kept from the world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Camera.h"
#include "platform/core/Event.h"
#include "platform/core/Input.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/SceneLoader.h"

namespace rs::testing {

// Counts the calls of the methods scene files bind to buttons.
class UiClickCounter : public Behaviour {
public:
    int clicks = 0;
    // CountBy sets this and Count leaves it alone, so it tells which argument arrived last
    // whatever the running total is.
    int last = 0;
    void Reflect(Fields& f) override { f("clicks", clicks); }
    void Count() { ++clicks; }
    void CountBy(int n) {
        clicks += n;
        last = n;
    }
};
RS_REGISTER_TYPE(UiClickCounter)
RS_REGISTER_METHOD(UiClickCounter, Count)
RS_REGISTER_METHOD(UiClickCounter, CountBy)

namespace {

// Writes down the UI pointer events it gets, as "down", "drag", "up", "click".
class PointerLog : public Behaviour,
                   public PressHandler,
                   public ReleaseHandler,
                   public IPointerClickHandler,
                   public IDragHandler {
public:
    std::vector<std::string> events;
    // A copy, overwritten by each event, so it can still be read after the frame that delivered
    // it.
    PointerEvent lastEvent;
    void OnUiPress(const PointerEvent& e) override { Note("down", e); }
    void OnUiRelease(const PointerEvent& e) override { Note("up", e); }
    void OnUiPointerClick(const PointerEvent& e) override { Note("click", e); }
    void OnUiDrag(const PointerEvent& e) override { Note("drag", e); }

private:
    // The handlers all end here, so the order of the names in events is the order in which the UI
    // called them.
    void Note(const char* what, const PointerEvent& e) {
        events.emplace_back(what);
        lastEvent = e;
    }
};

// What game input does: presses on the world are those the UI did not take.
class WorldInput : public Behaviour {
public:
    int worldPresses = 0;
    int uiPresses = 0;
    // PointerPressed and IsPointerOverUi are read in the same frame, so the counts are right only
    // if the UI has settled who owns the press before this runs.
    void OnFrame() override {
        if (!Input::PointerPressed()) return;
        if (Ui::IsPointerOverUi())
            ++uiPresses;
        else
            ++worldPresses;
    }
};

using ::testing::ElementsAre;

// Tests share one canvas on the fixture's default 540 x 960 screen, so a widget placed with
// Centred has its middle at pixel (270, 480).
class Pointer : public UiScene {
protected:
    void SetUp() override { root = MakeCanvas("HUD")->sceneObject(); }
    SceneObject* root = nullptr;
};

TEST_F(Pointer, TopMostRaycastTargetWinsInSceneOrderSkippingInactiveAndNonTargets) {
    Image* back = MakeImage("Back", root, Centred({300, 300}));
    Image* middle = MakeImage("Middle", root, Centred({200, 200}));
    Image* child = MakeImage("Child", middle->sceneObject(), Centred({50, 50}));
    Text* label = MakeUi("Label", root, Centred({400, 400}))->AddBehaviour<Text>();  // last, largest
    label->text = "over everything";
    // Each point is picked by half widths. The child reaches 25 px from the centre, the middle
    // image 100, the back one 150 and the label 200. So ring, 75 px out, misses the child, and
    // edge, 140 px out, misses the middle image too.
    const Vec2 centre(270, 480), ring(270 + 75, 480), edge(270 + 140, 480);
    ui().Layout();

    struct Case {
        const char* name;
        // Changes the shared scene just before the row's raycast. Nothing is undone between rows,
        // so each row starts from what the earlier ones left and their order matters. The last row
        // gets nullptr only because the middle panel is still inactive and the label is no longer
        // a target.
        std::function<void()> change;
        Vec2 at;
        Graphic* expected;
    } cases[] = {
        {"a child is above its parent", [] {}, centre, child},
        {"a later sibling is above an earlier one", [] {}, ring, middle},
        {"outside every target", [] {}, Vec2(5, 5), nullptr},
        {"labels take no presses by default", [] {}, edge, back},
        {"a label made a target is on top", [&] { label->raycastTarget = true; }, centre, label},
        {"a graphic that is no target lets presses through",
         [&] { label->raycastTarget = false; child->raycastTarget = false; }, centre, middle},
        {"an inactive panel takes nothing, its children neither",
         [&] { child->raycastTarget = true; middle->sceneObject()->SetActive(false); }, centre, back},
        {"a disabled graphic takes nothing", [&] { back->SetEnabled(false); }, centre, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Laid out again after each change, as no frame is stepped here that could do it.
        ui().Layout();
        EXPECT_EQ(ui().RaycastAt(c.at), c.expected);
    }
}

TEST_F(Pointer, ACanvasWithAHigherSortingOrderIsOnTopWhateverItsPlaceInTheScene) {
    Canvas* popups = MakeCanvas("Popups");  // after the HUD in the scene
    Image* hudPanel = MakeImage("HudPanel", root, Stretch());
    Image* popup = MakeImage("Popup", popups->sceneObject(), Stretch());
    ui().Layout();
    // Neither canvas has had its sortingOrder set yet, so the later one in the scene wins.
    EXPECT_EQ(ui().RaycastAt({270, 480}), popup);
    // The scene order stays as it was; only the number changes, and that alone flips the result.
    root->GetBehaviour<Canvas>()->sortingOrder = 10;
    ui().Layout();
    EXPECT_EQ(ui().RaycastAt({270, 480}), hudPanel);
}

TEST_F(Pointer, AMaskCutsTheHitAreaOfWhatIsBelowIt) {
    SceneObject* frame = MakeUi("Frame", root, Centred({100, 100}));
    frame->AddBehaviour<RectMask>();
    // The content spans x 70 to 470 and the frame only 220 to 320. The probe at 310 is inside
    // both; the one at 420 is inside the content alone. The frame has no graphic of its own, so
    // nothing else can answer there.
    Image* content = MakeImage("Content", frame, Centred({400, 100}));
    ui().Layout();
    EXPECT_EQ(ui().RaycastAt({270 + 40, 480}), content);
    EXPECT_EQ(ui().RaycastAt({270 + 150, 480}), nullptr);  // drawn past the frame, but cut there
}

TEST_F(Pointer, ButtonClicksOnReleaseOverItNotAfterSlidingOffOrWhenNotInteractable) {
    Image* img = MakeImage("Play", root, Centred({200, 100}));
    auto* button = img->sceneObject()->AddBehaviour<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // The button covers x 170 to 370 and y 430 to 530, so off lies well above it.
    const Vec2 on(270, 480), off(270, 700);

    Press(on);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(clicks, 0);  // nothing on the press itself
    MoveTo({300, 490});    // still over it
    Release({300, 490});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());

    Press(on);
    MoveTo(off);
    Release(off);
    EXPECT_EQ(clicks, 1) << "released away from the button";

    Press(off);
    Release(on);
    EXPECT_EQ(clicks, 1) << "pressed elsewhere, released on it";

    // Only the Button stops reacting. The Image beside it is still a raycast target, which is why
    // the press is still taken from the world.
    button->interactable = false;
    Tap(on);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Ui::IsPointerOverUi()) << "a disabled button still keeps the press from the world";

    button->interactable = true;
    // Both calls are queued before a single step. Press and Release would each step the engine, so
    // they could not put the two in one frame.
    engine.input().PointerPress(on);  // press and release within one frame
    engine.input().PointerRelease(on);
    Frames();
    EXPECT_EQ(clicks, 2);
}

TEST_F(Pointer, EventsBubbleFromALabelToItsButtonAndUpComesWhereverThePointerIs) {
    Image* img = MakeImage("Next", root, Centred({200, 100}));
    auto* log = img->sceneObject()->AddBehaviour<PointerLog>();
    Text* label = MakeUi("Caption", img->sceneObject(), Stretch())->AddBehaviour<Text>();
    label->raycastTarget = true;  // the label is hit; the log on its parent takes the events
    label->text = "NEXT";

    Press({270, 480});
    MoveTo({280, 470});
    MoveTo({280, 470});  // no movement, no drag
    // Far outside the button: the drag and the release still go to the object that took the press,
    // but no click follows.
    MoveTo({20, 20});
    Release({20, 20});
    EXPECT_THAT(log->events, ElementsAre("down", "drag", "drag", "up"));
    EXPECT_EQ(log->lastEvent.pressPosition, Vec2(270, 480));
    EXPECT_EQ(log->lastEvent.position, Vec2(20, 20));

    // Emptied so that the next list holds the tap alone.
    log->events.clear();
    Tap({270, 480});
    EXPECT_THAT(log->events, ElementsAre("down", "up", "click"));
    // The target is the object that was hit, not the parent whose handler received the event.
    EXPECT_EQ(log->lastEvent.target, label->sceneObject());
}

TEST_F(Pointer, ButtonsReachMethodsBoundInTheSceneFile) {
    // The scene file brings its own HUD, so the fixture's canvas goes first. root must not be used
    // in this test after this.
    engine.DestroyNow(root);
    // The bindings name their target by the id of an object in the same text: 1 is Shell, which
    // holds the counter outside the canvas. Both listeners sit on one onClick list, so one click
    // should run both.
    SceneLoader::LoadText(engine, R"({ "objects": [
      { "id": 1, "name": "Shell", "components": [ {"type": "UiClickCounter"} ] },
      { "id": 2, "name": "HUD", "components": [ {"type": "Canvas"} ], "children": [
        { "id": 3, "name": "NextButton", "components": [
            {"type": "UiRect", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                                 "anchoredPosition": [0, 40], "sizeDelta": [240, 90]}},
            {"type": "Image", "fields": {"color": "#33aa55", "cornerRadius": 20}},
            {"type": "Button", "fields": {"onClick": [
                {"target": 1, "type": "UiClickCounter", "method": "Count"},
                {"target": 1, "type": "UiClickCounter", "method": "CountBy", "arg": 10} ]}} ] } ] } ] })");
    auto* counter = engine.Find("Shell")->GetBehaviour<UiClickCounter>();
    // The button is anchored to the bottom centre, 40 px up and 90 px high, so it covers y 40 to
    // 130 and its middle is at 85.
    Tap({270, 40 + 45});
    // Count adds 1 and CountBy adds its bound argument of 10. A total of 1 or 10 would mean that
    // one binding was lost.
    EXPECT_EQ(counter->clicks, 11);
    EXPECT_EQ(counter->last, 10);
    Tap({270, 300});  // above the button
    EXPECT_EQ(counter->clicks, 11);
}

TEST_F(Pointer, APressOnAButtonOverTheWorldIsTheUisAndTheWorldQuerySaysSo) {
    // A box right in front of the camera fills the middle of the screen.
    SceneObject* cam = engine.CreateSceneObject("Camera");
    cam->AddBehaviour<Camera>();
    cam->transform()->SetPosition({0, 0, -10});
    SceneObject* box = engine.CreateSceneObject("Crate");
    box->AddBehaviour<BoxCollider>()->size = {4, 4, 1};
    auto* game = engine.CreateSceneObject("Game")->AddBehaviour<WorldInput>();
    PhysicsSystem& physics = engine.GetSystem<PhysicsSystem>();
    // Covers x 210 to 330 and y 450 to 510, so the points at y 400 and 420 used below are beside
    // it but still on the crate.
    Image* img = MakeImage("Buy", root, Centred({120, 60}));
    int clicks = 0;
    img->sceneObject()->AddBehaviour<Button>()->onClick.AddListener([&] { ++clicks; });
    Frames();

    Press({270, 480});  // on the button, with the crate behind it
    EXPECT_TRUE(Ui::IsPointerOverUi());
    EXPECT_EQ(game->uiPresses, 1);
    EXPECT_EQ(game->worldPresses, 0);
    EXPECT_EQ(physics.pressedObject(), nullptr) << "the crate behind the button never hears of it";
    MoveTo({270, 400});  // dragging off the button onto the world keeps the press the UI's
    EXPECT_TRUE(Ui::IsPointerOverUi());
    Release({270, 400});
    EXPECT_TRUE(Ui::IsPointerOverUi()) << "still the UI's in the frame of its release";
    EXPECT_EQ(clicks, 0);
    // The release frame still belongs to the press. One more frame is needed before the query goes
    // by where the pointer rests.
    Frames();
    EXPECT_FALSE(Ui::IsPointerOverUi()) << "the pointer now rests over the world";

    Press({270, 420});  // beside the button, on the crate
    EXPECT_FALSE(Ui::IsPointerOverUi());
    EXPECT_EQ(game->worldPresses, 1);
    EXPECT_EQ(physics.pressedObject(), box) << "the crate really is under the pointer";
    MoveTo({270, 480});  // a world press stays the world's when it slides under the button
    EXPECT_FALSE(Ui::IsPointerOverUi());
    Release({270, 480});
    EXPECT_EQ(clicks, 0);

    // With a point given, the query goes by what lies there, not by who owned the last press: that
    // one was the world's, yet the button's spot is UI.
    EXPECT_TRUE(Ui::IsPointerOverUi({270, 480}));
    EXPECT_FALSE(Ui::IsPointerOverUi({270, 420}));
}

// Uses its own engine rather than the fixture, whose SetUp would make a canvas.
TEST(UiQuery, WithoutAnyCanvasNothingIsOverUi) {
    Engine engine;
    engine.input().PointerPress({10, 10});
    engine.Step(1.0f / 60);
    EXPECT_FALSE(Ui::IsPointerOverUi());
    EXPECT_EQ(Ui::RaycastAt({10, 10}), nullptr);
}

TEST_F(Pointer, APressIsReleasedSafelyWhenItsWidgetIsDestroyedMeanwhile) {
    Image* img = MakeImage("Popup", root, Centred({200, 100}));
    auto* log = img->sceneObject()->AddBehaviour<PointerLog>();
    Press({270, 480});
    ASSERT_THAT(log->events, ElementsAre("down"));
    // The log goes with the image, so its events cannot be read after this. The move and the
    // release that follow reach the UI while the press it holds has lost its widget.
    engine.DestroyNow(img->sceneObject());
    MoveTo({280, 480});
    Release({280, 480});
    // The canvas is still there, but an empty canvas does not count as UI under the pointer.
    EXPECT_FALSE(Ui::IsPointerOverUi({280, 480}));
}

}  // namespace
}  // namespace rs::testing
