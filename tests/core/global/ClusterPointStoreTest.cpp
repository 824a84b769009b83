#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "global/ClusterPointStore.h"

namespace karven {
namespace {

// A store of one-coordinate points with a problem vector of one value (the
// objective) whose penalised value is given directly; the vector carries a tag
// so that a test can see that it moved with its point.
ClusterPointStore MakeStore(const std::vector<double>& coordinates,
                            const std::vector<double>& values) {
  ClusterPointStore store;
  EXPECT_TRUE(store.Allocate(static_cast<int>(coordinates.size()), 1, 1));
  for (int s = 0; s < store.Count(); ++s) {
    const double tag = 100.0 + s;
    store.Store(s, &coordinates[s], &tag, values[s]);
  }
  return store;
}

std::vector<double> Tags(const ClusterPointStore& store) {
  std::vector<double> tags;
  for (int s = 0; s < store.Count(); ++s) tags.push_back(store.Vector(s)[0]);
  return tags;
}

TEST(ClusterPointStore, DistanceIncludesThePenalisedValue) {
  ClusterPointStore store;
  ASSERT_TRUE(store.Allocate(2, 2, 3));
  const double a[2] = {0.0, 0.0}, b[2] = {3.0, 0.0};
  const double f[3] = {0.0, 0.0, 0.0};
  store.Store(0, a, f, 1.0);
  store.Store(1, b, f, 5.0);
  EXPECT_DOUBLE_EQ(store.Distance(0, 1), 5.0);  // sqrt(3^2 + (5-1)^2)
  EXPECT_DOUBLE_EQ(store.Distance(1, 1), 0.0);
}

TEST(ClusterPointStore, SortIsStableAndMovesAllDataOfAPoint) {
  ClusterPointStore store = MakeStore({0, 1, 2, 3, 4}, {3.0, 1.0, 3.0, 1.0, 2.0});
  store.SortByValue();
  EXPECT_EQ(Tags(store), (std::vector<double>{101, 103, 104, 100, 102}));
  EXPECT_EQ(store.Coordinates(0)[0], 1.0);
  EXPECT_EQ(store.Coordinates(1)[0], 3.0);
  EXPECT_EQ(store.Value(4), 3.0);
}

TEST(ClusterPointStore, NotANumberSortsLastAndIsNeverBest) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ClusterPointStore store = MakeStore({0, 1, 2}, {nan, 2.0, 1.0});
  EXPECT_EQ(store.Best(), 2);
  store.SortByValue();
  EXPECT_EQ(Tags(store), (std::vector<double>{102, 101, 100}));
}

TEST(ClusterPointStore, BestIsTheFirstOnATie) {
  ClusterPointStore store = MakeStore({0, 1, 2}, {2.0, 1.0, 1.0});
  EXPECT_EQ(store.Best(), 1);
}

TEST(ClusterPointStore, MergeRemovesPointsWithinTheDistanceOfAnEarlierOne) {
  // Exactly 0.01 apart merges (<=). Removal is judged from the kept point: 0.006
  // goes, and 0.012, which lay within 0.01 of it, stays.
  ClusterPointStore store = MakeStore({0.0, 0.01, 0.006, 0.012, 0.5}, {0, 0, 0, 0, 0});
  store.MergeClose(0.01);
  EXPECT_EQ(Tags(store), (std::vector<double>{100, 103, 104}));
}

TEST(ClusterPointStore, SamplesAllWithinTheMergeDistanceLeaveOnePoint) {
  ClusterPointStore store = MakeStore({0.3, 0.301, 0.299, 0.3045}, {1.0, 1.002, 1.001, 0.999});
  store.SortByValue();
  store.MergeClose(0.01);
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Value(0), 0.999);
}

TEST(ClusterPointStore, MeanDistanceAveragesOverPairs) {
  ClusterPointStore store = MakeStore({0.0, 1.0, 3.0}, {0.0, 0.0, 0.0});
  EXPECT_DOUBLE_EQ(store.MeanDistance(), (1.0 + 3.0 + 2.0) / 3.0);
  ClusterPointStore single = MakeStore({7.0}, {1.0});
  EXPECT_EQ(single.MeanDistance(), 0.0);
}

TEST(ClusterPointStore, CentresAreThePointsWithNoEarlierCentreCloserThanTheCriticalDistance) {
  // Points on a line (values 0): 0, 0.9, 1.8, 2.7, 10.
  //  r = 1:   0 claims 0.9; 1.8 is free (0.9 is no centre) and claims 2.7; 10 alone.
  //  r = 0.9: strict test, so 0.9 is not claimed by 0 and every point is a centre.
  //  r = 100: point 0 claims all.
  struct Case {
    double r;
    std::vector<double> centreTags;
  };
  const Case cases[] = {{1.0, {100, 102, 104}}, {0.9, {100, 101, 102, 103, 104}}, {100.0, {100}}};
  for (const Case& c : cases) {
    ClusterPointStore store = MakeStore({0.0, 0.9, 1.8, 2.7, 10.0}, {0, 0, 0, 0, 0});
    store.MarkCentres(c.r);
    EXPECT_TRUE(store.IsCentre(0)) << c.r;
    store.KeepCentres();
    EXPECT_EQ(Tags(store), c.centreTags) << "r = " << c.r;
  }
}

TEST(ClusterPointStore, ALaterCentreTakesOverTheClaimsWithinItsReach) {
  // In order of value the points lie at 0, 1.5, 0.8, 0.3; r = 1. Point 0 claims
  // 0.8 and 0.3; 1.5 is free, becomes a centre and takes 0.8 over (0.7 away),
  // while 0.3 (1.2 away) stays with point 0.
  ClusterPointStore store = MakeStore({0.0, 1.5, 0.8, 0.3}, {0, 0, 0, 0});
  store.MarkCentres(1.0);
  EXPECT_EQ(store.ClaimedBy(0), 0);
  EXPECT_EQ(store.ClaimedBy(1), 1);
  EXPECT_EQ(store.ClaimedBy(2), 1);
  EXPECT_EQ(store.ClaimedBy(3), 0);
  EXPECT_TRUE(store.IsCentre(1));
  EXPECT_FALSE(store.IsCentre(2));
}

TEST(ClusterPointStore, AllocationRefusesNegativeSizesAndLeavesItEmpty) {
  ClusterPointStore store;
  EXPECT_FALSE(store.Allocate(-1, 2, 3));
  EXPECT_EQ(store.Count(), 0);
  EXPECT_TRUE(store.Allocate(0, 2, 3));
  EXPECT_EQ(store.Best(), -1);
}

}  // namespace
}  // namespace karven
