/*
 * Checks a list that shows many items through a few reused cells. MakeList builds a view 1000 high
 * with cells of 100, so ten fit exactly; the tests then move it by SetPosition, by finger or by
 * ScrollTo. Positions are in pixels from the start of the list, so item i begins at 100 * i, and
 * in paged mode each cell is one page.
 */
#include "UiFixture.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

using namespace pelomir::platform;
using pelomir::testing::UiFixture;

class ScrollViewTest : public UiFixture {
protected:
    // All settings are in place before the step, so the view's first update already sees the
    // template cell, the count and the paging mode.
    ScrollView& MakeList(int items, bool paged) {
        auto& view = Box("List", {0, 0}, {600, 1000});
        view.AddComponent<Mask>();
        auto& cell = Box("Cell", {0, 0}, {600, 100}, &view);
        auto& label = world.Create("Label", &cell);
        label.AddComponent<RectTransform>().SetRect({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
        label.AddComponent<Text>();
        auto& sv = view.AddComponent<ScrollView>();
        sv.CellTemplate = Ref<SceneObject>(&cell);
        sv.ItemCount = items;
        sv.CellExtent = 100;
        sv.Paged = paged;
        sv.CellLabelFormat = "第{0}项";
        world.Step();
        return sv;
    }
    std::string Label(ScrollView& sv, int i) {
        SceneObject* c = sv.CellFor(i);
        // An item outside the view has no cell; the marker text turns that into a readable
        // mismatch instead of a null access.
        return c ? c->GetComponentInChildren<Text>()->Value : "<none>";
    }
};

TEST_F(ScrollViewTest, AThousandItemsUseOnlyTheCellsInView) {
    auto& sv = MakeList(1000, false);
    EXPECT_EQ(sv.ActiveCells(), 10);
    EXPECT_EQ(Label(sv, 0), "第1项");
    const int visible = 10;
    // Scroll the whole list in steps that do not divide the cell height.
    for (float p = 0; p <= sv.MaxPosition(); p += 37.5f) {
        // At 37.5 the view spans 37.5 to 1037.5 and cuts items 0 and 10, so eleven cells are
        // needed.
        sv.SetPosition(p);
        ASSERT_LE(sv.ActiveCells(), visible + 1);
    }
    world.Step();
    // This counts the cells made over the whole scroll, so it shows that cells are reused, not
    // just hidden.
    EXPECT_LE(sv.CellsCreated(), visible + 2);
    EXPECT_EQ(sv.MaxPosition(), 1000 * 100 - 1000);
    sv.SetPosition(sv.MaxPosition());
    EXPECT_EQ(Label(sv, 999), "第1000项");
    EXPECT_EQ(sv.CellFor(0), nullptr);
    // A visible cell is where its index says, inside the view.
    world.Step();
    auto* rt = sv.CellFor(999)->GetComponent<RectTransform>();
    EXPECT_NEAR(rt->ScreenBounds().y + rt->ScreenBounds().h, 640 + 500, 0.5f);
}

TEST_F(ScrollViewTest, DraggingScrollsWithTheFingerAndStopsAtTheEdges) {
    auto& sv = MakeList(50, false);
    // Without inertia the position after the release is the dragged distance alone.
    sv.Inertia = false;
    DragPath({360, 900}, {360, 600}, 10);  // finger up: later items come into view
    EXPECT_NEAR(sv.Position(), 300, 1.0f);  // the content stays under the finger
    DragPath({360, 300}, {360, 1000}, 10);       // past the top: elastic, then back to 0
    world.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(sv.Position(), 0);
}

TEST_F(ScrollViewTest, PagedViewsSnapToACellAndReportTheSelection) {
    auto& sv = MakeList(100, true);
    std::vector<int> selected;
    sv.SelectionChanged().Connect([&](int i) { selected.push_back(i); }).Release();
    DragPath({360, 900}, {360, 770}, 60);  // slowly, 1.3 pages: back to the nearest
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(sv.Position(), 100);
    EXPECT_EQ(selected, (std::vector<int>{1}));
    // 40 pixels are only 0.4 of a page, so the nearest page would be the old one; the speed of the
    // flick carries it on.
    DragPath({360, 900}, {360, 860}, 3);  // a short flick goes one page on
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(sv.Position(), 200);
    EXPECT_EQ(selected, (std::vector<int>{1, 2}));
    sv.ScrollTo(37, 0.35f);
    // 0.2 of the 0.35 seconds have passed, so the scroll must still be on its way.
    world.StepSeconds(0.2);
    EXPECT_GT(sv.Position(), 100);
    EXPECT_LT(sv.Position(), 3700);
    world.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(sv.Position(), 3700);
    EXPECT_EQ(selected.back(), 37);
    EXPECT_EQ(Label(sv, 37), "第38项");
}
