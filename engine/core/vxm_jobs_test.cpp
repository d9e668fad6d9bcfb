// The job manager against a small reference model of its operation table, and the cases of the
// table, the job operations and the job parameters.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <optional>
#include <random>
#include <vector>

#include "engine/core/vxm_api.h"
#include "engine/core/vxm_jobs.h"

namespace vxm {
namespace {

using Words = std::array<uint32_t, 5>;

// The reference: each history newest first, the current node as a distance from the newest.
class ReferenceJobs {
public:
    struct Slot {
        std::deque<VXMParamJobInfo> newestFirst;
        std::optional<size_t> current;  // index into newestFirst
        bool enabled = false;
    };

    void Set(const VXMParamJobInfo& r) {
        pending.push_back(r);
        OrRow(toRun, r.jobId, 0, 5);
    }
    void Commit() {
        for (const VXMParamJobInfo& r : pending) {
            Slot& s = slots[r.jobId];
            DropNewer(s);
            s.newestFirst.push_front(r);
            s.current = 0;
            OrRow(inForce, r.jobId, 0, 5);
            s.enabled = true;
        }
        pending.clear();
        toRun.fill(0);
    }
    void Abandon() {
        inForce[0] |= toRun[0];
        inForce[1] |= toRun[1];
        pending.clear();
        toRun.fill(0);
    }
    void Enable(uint32_t id) {
        Slot& s = slots[id];
        if (s.enabled) return;
        if (!s.newestFirst.empty()) {
            s.current = 0;
            OrRow(inForce, id, 0, 5);
            OrRow(toRun, id, 0, 5);
        } else {
            s.current.reset();
        }
        s.enabled = true;
    }
    void Disable(uint32_t id) {
        Slot& s = slots[id];
        if (!s.enabled) return;
        DropNewer(s);
        s.current.reset();
        ClearApply(id);
        s.enabled = false;
    }
    void Undo(uint32_t id) {
        Slot& s = slots[id];
        if (!s.enabled || !s.current) return;
        if (*s.current + 1 < s.newestFirst.size()) {
            ++*s.current;
            OrRow(toRun, id, 0, 5);
        } else {
            s.current.reset();
            ClearApply(id);
        }
    }
    void Redo(uint32_t id) {
        Slot& s = slots[id];
        if (!s.enabled) return;
        if (s.current) {
            if (*s.current > 0) {
                --*s.current;
                OrRow(toRun, id, 0, 5);
            }
        } else if (!s.newestFirst.empty()) {
            s.current = s.newestFirst.size() - 1;
            OrRow(toRun, id, 0, 5);
            OrRow(inForce, id, 0, 5);
        }
    }
    void ResetJobs() {
        for (size_t w = 1; w < 5; ++w) inForce[w] = 0;
        for (Slot& s : slots) s = Slot{};
        pending.clear();
        toRun.fill(0);
    }
    const VXMParamJobInfo* Found(uint32_t id) const {
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
            if (it->jobId == id) return &*it;
        const Slot& s = slots[id];
        return s.current ? &s.newestFirst[*s.current] : nullptr;
    }

    std::array<Slot, 22> slots;
    std::vector<VXMParamJobInfo> pending;
    Words toRun{}, inForce{};

private:
    static void OrRow(Words& w, uint32_t id, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) w[i] |= VXMJobStageTable[id].word[i];
    }
    void ClearApply(uint32_t id) {
        for (size_t i = 2; i < 5; ++i) inForce[i] &= ~VXMJobStageTable[id].word[i];
    }
    static void DropNewer(Slot& s) {
        const size_t keep = s.current ? s.newestFirst.size() - *s.current : 0;
        while (s.newestFirst.size() > keep) s.newestFirst.pop_front();
    }
};

VXMParamJobInfo Record(uint32_t id, uint32_t mode) {
    VXMParamJobInfo r = VXMParamJobInfo::NewRecord();
    r.jobId = id;
    r.mode = mode;
    r.values[id % kVXMJobValues] = mode * 3;
    return r;
}

void ExpectSame(VXMJobManager& jobs, const ReferenceJobs& ref, int step) {
    ASSERT_EQ(jobs.stagesToRun.word, ref.toRun) << "step " << step;
    ASSERT_EQ(jobs.stagesInForce.word, ref.inForce) << "step " << step;
    ASSERT_EQ(jobs.pendingCount, static_cast<int32_t>(ref.pending.size())) << "step " << step;
    for (uint32_t id = 1; id <= 21; ++id) {
        const ReferenceJobs::Slot& s = ref.slots[id];
        const VXMJobSlot& slot = jobs.slot(id);
        ASSERT_EQ(slot.nodes.size(), s.newestFirst.size()) << "step " << step << " job " << id;
        for (size_t n = 0; n < slot.nodes.size(); ++n)
            ASSERT_EQ(slot.nodes[n], s.newestFirst[s.newestFirst.size() - 1 - n]) << "step " << step << " job " << id;
        ASSERT_EQ(slot.hasCurrent(), s.current.has_value()) << "step " << step << " job " << id;
        if (s.current) {
            ASSERT_EQ(static_cast<size_t>(slot.current), s.newestFirst.size() - 1 - *s.current);
        }
        ASSERT_EQ(jobs.IsEnabled(id), s.enabled) << "step " << step << " job " << id;
        const VXMParamJobInfo* mine = jobs.FindRecord(id);
        const VXMParamJobInfo* theirs = ref.Found(id);
        ASSERT_EQ(mine != nullptr, theirs != nullptr) << "step " << step << " job " << id;
        if (mine) {
            ASSERT_EQ(*mine, *theirs) << "step " << step << " job " << id;
        }
        ASSERT_EQ(jobs.CanUndo(id), s.enabled && s.current.has_value());
        ASSERT_EQ(jobs.CanRedo(id), s.enabled && (s.current ? *s.current > 0 : !s.newestFirst.empty()));
    }
}

TEST(VXMJobManagerTest, RandomSequencesMatchTheReference) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        VXMJobManager jobs;
        ReferenceJobs ref;
        for (int step = 0; step < 400; ++step) {
            // A few jobs get most of the traffic, so histories grow deep.
            const uint32_t id = rng() % 3 == 0 ? 1 + rng() % 21 : 5 + rng() % 3;
            switch (rng() % 9) {
            case 0:
            case 1: {
                // Some runs queue more than the list's 30 slots.
                const int n = rng() % 10 == 0 ? 35 : 1;
                for (int i = 0; i < n; ++i) {
                    const VXMParamJobInfo r =
                        Record(i == 0 ? id : 1 + rng() % 21, static_cast<uint32_t>(step * 100 + i));
                    jobs.AddJob(r);
                    ref.Set(r);
                }
                break;
            }
            case 2:
                jobs.Commit();
                ref.Commit();
                break;
            case 3:
                jobs.AbandonRun();
                ref.Abandon();
                break;
            case 4:
                jobs.UndoJob(id);
                ref.Undo(id);
                break;
            case 5:
                jobs.RedoJob(id);
                ref.Redo(id);
                break;
            case 6:
                jobs.EnableJob(id);
                ref.Enable(id);
                break;
            case 7:
                jobs.DisableJob(id);
                ref.Disable(id);
                break;
            case 8:
                if (rng() % 4 == 0) {
                    jobs.ResetJobs();
                    ref.ResetJobs();
                }
                break;
            }
            ExpectSame(jobs, ref, step);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(VXMJobManagerTest, CasesOfTheOperationTable) {
    VXMJobManager jobs;
    // Set twice before a run: the second is found, both are committed, the second current.
    jobs.AddJob(Record(8, 1));
    jobs.AddJob(Record(8, 2));
    EXPECT_EQ(jobs.GetJobMode(8), 2u);
    jobs.Commit();
    ASSERT_EQ(jobs.slot(8).nodes.size(), 2u);
    EXPECT_EQ(jobs.GetJobMode(8), 2u);
    EXPECT_EQ(jobs.stagesInForce.word[3], 0x4u);

    // Undo the newest, then the only one left: nothing current, apply bits out of force.
    jobs.UndoJob(8);
    EXPECT_EQ(jobs.GetJobMode(8), 1u);
    jobs.UndoJob(8);
    EXPECT_FALSE(jobs.HasJob(8));
    EXPECT_EQ(jobs.GetJobMode(8), 0xFFFFFFFFu);
    EXPECT_EQ(jobs.stagesInForce.word[3], 0u);
    jobs.RedoJob(8);
    EXPECT_EQ(jobs.GetJobMode(8), 1u);
    EXPECT_EQ(jobs.stagesInForce.word[3], 0x4u);

    // Disable after two undos of three drops the two newer; enable brings back the current one.
    jobs.AddJob(Record(9, 1));
    jobs.Commit();
    jobs.AddJob(Record(9, 2));
    jobs.Commit();
    jobs.AddJob(Record(9, 3));
    jobs.Commit();
    jobs.UndoJob(9);
    jobs.UndoJob(9);
    jobs.DisableJob(9);
    EXPECT_FALSE(jobs.HasJob(9));
    EXPECT_EQ(jobs.slot(9).nodes.size(), 1u);
    jobs.EnableJob(9);
    EXPECT_EQ(jobs.GetJobMode(9), 1u);

    // ResetJobs keeps the analysis bits in force.
    jobs.AddJob(Record(1, 0));
    jobs.Commit();
    EXPECT_EQ(jobs.stagesInForce.word[0], 0x47u);
    jobs.ResetJobs();
    EXPECT_EQ(jobs.stagesInForce.word[0], 0x47u);
    EXPECT_EQ(jobs.stagesInForce.word[1], 0u);
    EXPECT_FALSE(jobs.HasJob(1));
    jobs.ResetAll();
    EXPECT_EQ(jobs.stagesInForce.word[0], 0u);

    // A missing record for values or area is a bad argument.
    try {
        jobs.GetJobValues(3);
        ADD_FAILURE() << "no raise";
    } catch (const VXMException& e) {
        EXPECT_EQ(e.code(), 3u);
    }
}

TEST(VXMJobManagerTest, PendingListGrowsPastThirtySlots) {
    for (int n : {31, 40}) {
        VXMJobManager jobs;
        for (int i = 0; i < n; ++i) jobs.AddJob(Record(5, static_cast<uint32_t>(i)));
        EXPECT_EQ(jobs.pendingCount, n);
        EXPECT_GE(jobs.pending.count(), n);
        EXPECT_EQ(jobs.GetJobMode(5), static_cast<uint32_t>(n - 1));
        VXMQuadArray areas;
        jobs.CollectAreas(5, areas);
        EXPECT_EQ(areas.count(), n);
        jobs.Commit();
        EXPECT_EQ(jobs.slot(5).nodes.size(), static_cast<size_t>(n));
        EXPECT_EQ(jobs.slot(5).nodes.front().mode, 0u);
        // After a reset the list is back to 30 slots and takes records again.
        jobs.ResetJobs();
        EXPECT_EQ(jobs.pending.count(), 30);
        jobs.AddJob(Record(5, 7));
        EXPECT_EQ(jobs.GetJobMode(5), 7u);
    }
}

TEST(VXMJobManagerTest, CollectAndRescale) {
    VXMJobManager jobs;
    jobs.AddJob(Record(13, 1));
    jobs.Commit();
    jobs.AddJob(Record(13, 2));
    jobs.Commit();
    jobs.AddJob(Record(13, 3));
    std::vector<uint32_t> modes;
    jobs.CollectModes(13, modes);
    EXPECT_EQ(modes, (std::vector<uint32_t>{3, 2, 1}));

    VXMParamJobInfo spot = Record(11, 40);
    spot.area.p[0] = {100, 60};
    jobs.AddJob(spot);
    jobs.RescaleRecords(200, 100, 100, 300);
    const VXMParamJobInfo* r = jobs.FindRecord(11);
    EXPECT_EQ(r->mode, 20u);
    EXPECT_EQ(r->area.p[0].x, 50);
    EXPECT_EQ(r->area.p[0].y, 180);
    try {
        jobs.RescaleRecords(0, 1, 1, 1);
        ADD_FAILURE() << "no raise";
    } catch (const VXMException& e) {
        EXPECT_EQ(e.code(), 3u);
    }
}

// The interface's job calls: parameters as the set calls build them and the 6/7 coupling.
class VXMJobInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle.context = VXMCreate(&handle);
        ASSERT_NE(handle.context, nullptr);
    }
    void TearDown() override { VXMDestroy(handle.context); }
    VXMJobManager& jobs() { return handle.context->jobs; }

    VXMHandle handle{nullptr, 0};
};

TEST_F(VXMJobInterfaceTest, SetCallsBuildTheirRecords) {
    VXMEnableFaceDetection(&handle);
    VXMEnableFaceDetection(&handle);
    EXPECT_EQ(jobs().pendingCount, 1);
    EXPECT_TRUE(VXMHasFaceDetection(&handle));

    VXMSetAutoCorrection(&handle, 7, 0);
    const uint32_t* v = jobs().GetJobValues(1);
    EXPECT_EQ((std::vector<uint32_t>{v[0], v[1], v[2], v[3]}), (std::vector<uint32_t>{1, 0, 1, 0}));

    const VXMRect rect{10, 20, 110, 120};
    VXMSetJob3(&handle, &rect, 1);
    const VXMParamJobInfo* r3 = jobs().FindRecord(3);
    EXPECT_EQ(r3->mode, 1u);
    EXPECT_EQ(r3->area.p[0].x, 10);
    EXPECT_EQ(r3->area.p[0].y, 20);
    EXPECT_EQ(r3->area.p[3].x, 110);
    EXPECT_EQ(r3->area.p[3].y, 120);
    for (int c : {1, 2}) {
        EXPECT_EQ(r3->area.p[c].x, -1);
        EXPECT_EQ(r3->area.p[c].y, -1);
    }

    const int32_t circle[3] = {30, 40, 2};
    VXMSetJob11(&handle, circle);
    const VXMParamJobInfo* r11 = jobs().FindRecord(11);
    EXPECT_EQ(r11->mode, 2u);
    EXPECT_EQ(r11->area.p[0].x, 30);
    EXPECT_EQ(r11->area.p[0].y, 40);
    for (int c : {1, 2, 3}) EXPECT_EQ(r11->area.p[c].x, -1);

    const uint32_t g[6][4] = {{1, 2, 3, 4},     {5, 6, 7, 8},     {9, 10, 11, 12},
                              {13, 14, 15, 16}, {17, 18, 19, 20}, {21, 22, 23, 0}};
    uint32_t out[6][4] = {};
    VXMJobState state{};
    VXMGetJob19Param(&handle, out[0], out[1], out[2], out[3], out[4], out[5], &state);
    EXPECT_EQ(out[2][0], 255u);
    EXPECT_EQ(out[3][3], 128u);
    EXPECT_EQ(state.hasRecord, 0);
    VXMSetJob19(&handle, g[0], g[1], g[2], g[3], g[4], g[5]);
    VXMGetJob19Param(&handle, out[0], out[1], out[2], out[3], out[4], out[5], &state);
    for (int i = 0; i < 23; ++i) EXPECT_EQ(out[i / 4][i % 4], static_cast<uint32_t>(i + 1));
    EXPECT_EQ(state.hasRecord, 1);
    EXPECT_EQ(handle.error, 0u);
}

TEST_F(VXMJobInterfaceTest, StatesThroughRunsUndoAndRedo) {
    uint32_t mode = 0;
    VXMJobState s{};
    auto state = [&] {
        VXMGetJob2State(&handle, &mode, &s);
        return std::vector<int>{s.hasRecord, s.canUndo, s.canRedo};
    };
    EXPECT_EQ(state(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(mode, 0xFFFFFFFFu);
    VXMGetJob8State(&handle, &mode, &s);
    EXPECT_EQ(mode, 0u);
    VXMSetJob2(&handle, 5);
    EXPECT_EQ(state(), (std::vector<int>{1, 0, 0}));
    jobs().Commit();
    EXPECT_EQ(state(), (std::vector<int>{1, 1, 0}));
    VXMUndoJob2(&handle);
    EXPECT_EQ(state(), (std::vector<int>{0, 0, 1}));
    VXMRedoJob2(&handle);
    EXPECT_EQ(state(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(mode, 5u);
    VXMDisableJob2(&handle);
    EXPECT_EQ(state(), (std::vector<int>{0, 0, 0}));
    VXMEnableJob2(&handle);
    EXPECT_EQ(state(), (std::vector<int>{1, 1, 0}));

    // Two sets, two runs, one undo, a third set and a run: the undone one is gone.
    VXMSetJob2(&handle, 6);
    jobs().Commit();
    VXMUndoJob2(&handle);
    VXMSetJob2(&handle, 7);
    jobs().Commit();
    EXPECT_EQ(state(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(jobs().slot(2).nodes.size(), 2u);
    EXPECT_EQ(jobs().slot(2).nodes[0].mode, 5u);
}

TEST_F(VXMJobInterfaceTest, ContrastAndBrightnessAreMadeTogether) {
    VXMSetJob6(&handle, 3);
    VXMSetJob7(&handle, 4);
    jobs().Commit();
    EXPECT_EQ(jobs().stagesToRun.word[1], 0u);

    // Undoing job 7 to nothing while 6 keeps its record marks 7's make bits to run.
    VXMUndoJob7(&handle);
    uint32_t mode = 99;
    VXMJobState s{};
    VXMGetJob7State(&handle, &mode, &s);
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(jobs().stagesToRun.word[1], 0x80u);
    jobs().Commit();

    // Disabling job 6 while 7 has a record (redone) marks 6's make bits.
    VXMRedoJob7(&handle);
    jobs().Commit();
    VXMDisableJob6(&handle);
    EXPECT_EQ(jobs().stagesToRun.word[1], 0x100u);
    jobs().Commit();

    // Without a partner record nothing extra is marked.
    VXMDisableJob7(&handle);
    EXPECT_EQ(jobs().stagesToRun.word[1], 0u);
}

}  // namespace
}  // namespace vxm
