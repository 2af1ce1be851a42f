#include "flowlayout.h"
#include "helper_test_support.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A widget with a fixed size hint.
class SizedWidget : public QWidget {
public:
    SizedWidget(int w, int h, QWidget* parent) : QWidget(parent), hint(w, h) {}
    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return hint; }

private:
    QSize hint;
};

class FlowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { testApplication(); }

    // A layout with margins 0 and both spacings 5 on a fresh widget, holding widgets of the sizes.
    FlowLayout* makeLayout(const std::vector<QSize>& sizes, int margin = 0) {
        owner = std::make_unique<QWidget>();
        FlowLayout* layout = new FlowLayout(owner.get(), margin, 5, 5);
        for (const QSize& size : sizes) {
            QWidget* widget = new SizedWidget(size.width(), size.height(), owner.get());
            layout->addWidget(widget);
            widgets.push_back(widget);
        }
        return layout;
    }

    std::unique_ptr<QWidget> owner;
    std::vector<QWidget*> widgets;
};

TEST_F(FlowLayoutTest, WrapsWhenTheRightEndReachesTheEdge) {
    FlowLayout* layout = makeLayout({{30, 20}, {30, 20}, {30, 20}});
    EXPECT_EQ(layout->heightForWidth(101), 20);
    layout->setGeometry(QRect(0, 0, 101, 100));
    EXPECT_EQ(widgets[0]->geometry(), QRect(0, 0, 30, 20));
    EXPECT_EQ(widgets[1]->geometry(), QRect(35, 0, 30, 20));
    EXPECT_EQ(widgets[2]->geometry(), QRect(70, 0, 30, 20));

    EXPECT_EQ(layout->heightForWidth(100), 45);
    layout->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(widgets[2]->geometry(), QRect(0, 25, 30, 20));
}

TEST_F(FlowLayoutTest, WideItemStaysAloneOnTheFirstRow) {
    FlowLayout* layout = makeLayout({{300, 40}}, 3);
    EXPECT_EQ(layout->heightForWidth(100), 40 + 3 + 3);
    layout->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(widgets[0]->geometry(), QRect(3, 3, 300, 40));
}

TEST_F(FlowLayoutTest, ItemAccessOutOfRangeGivesNull) {
    FlowLayout* layout = makeLayout({{10, 10}, {10, 10}});
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    EXPECT_EQ(layout->itemAt(layout->count()), nullptr);
    EXPECT_EQ(layout->takeAt(2), nullptr);
    EXPECT_EQ(layout->takeAt(-1), nullptr);
    EXPECT_EQ(layout->count(), 2);
    QLayoutItem* first = layout->takeAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->widget(), widgets[0]);
    EXPECT_EQ(layout->itemAt(0)->widget(), widgets[1]);
    delete first;
    EXPECT_EQ(layout->count(), 1);
}

TEST_F(FlowLayoutTest, EmptyLayoutAndSizes) {
    FlowLayout* empty = makeLayout({}, 4);
    for (int width : {0, 50, 1000})
        EXPECT_EQ(empty->heightForWidth(width), 8);
    EXPECT_EQ(empty->minimumSize(), QSize(7, 7));
    EXPECT_TRUE(empty->hasHeightForWidth());
    EXPECT_EQ(empty->expandingDirections(), Qt::Orientations());

    FlowLayout* layout = makeLayout({{30, 20}, {50, 10}}, 2);
    EXPECT_EQ(layout->minimumSize(), QSize(54, 24));
    EXPECT_EQ(layout->sizeHint(), layout->minimumSize());
}

TEST_F(FlowLayoutTest, NegativeSpacingComesFromTheSurroundings) {
    QWidget parent;
    FlowLayout layout(&parent, -1, -1, -1);
    EXPECT_EQ(layout.horizontalSpacing(),
              parent.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &parent));
    EXPECT_EQ(layout.verticalSpacing(),
              parent.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &parent));
    FlowLayout orphan(-1, 7, -1);
    EXPECT_EQ(orphan.horizontalSpacing(), 7);
    EXPECT_EQ(orphan.verticalSpacing(), -1);
}

} // namespace
