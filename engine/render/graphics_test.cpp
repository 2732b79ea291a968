/*
 * Tests instanced drawing through whole frames: a component submits draws from its Update, one
 * Runtime::Step runs the frame, and DrawLog then shows what that frame recorded. Calls made
 * outside a frame sit in pendingCalls until the next Step takes them in. The fixture's Submitter
 * stays idle while its count is 0, so tests that call Graphics directly find only their own draws
 * in the log.
 */
#include "engine/render/graphics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace engine {
namespace {

// Submits `count` instances the way the molecule scenes do: a reused staging array of 1023.
class Submitter : public Component {
  public:
    // Instances to submit on the next Update, which sets it back to 0, so a test asks for one
    // frame of drawing at a time.
    int count = 0;
    std::shared_ptr<Mesh> mesh = Mesh::CreateCube();
    // Instancing has to be switched on here, since DrawMeshInstanced refuses a material without
    // it.
    std::shared_ptr<Material> material = [] {
        auto m = std::make_shared<Material>(Shader::Find(Shader::kInstancedName));
        m->SetEnableInstancing(true);
        return m;
    }();
    std::vector<Matrix4x4> matrices;
    std::vector<bool> results;

    void Update() override {
        matrices.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            matrices[static_cast<std::size_t>(i)] = Matrix4x4::Translate(Vector3(i, 0, 0));
        // Walks the array in chunks of at most 1023, and only the last may be shorter. A count of
        // 0 makes no call.
        for (int start = 0; start < count; start += Graphics::kMaxInstancesPerCall) {
            const int n = std::min(Graphics::kMaxInstancesPerCall, count - start);
            results.push_back(Graphics::DrawMeshInstanced(*mesh, 0, *material, matrices.data() + start, n,
                                                          nullptr, ShadowCastingMode::Off, false, 8));
        }
        count = 0;
    }
};

class GraphicsTest : public ::testing::Test {
  protected:
    Runtime& runtime = Runtime::Get();
    Submitter& submitter = GameObject::Create("molecules").AddComponent<Submitter>();
};

TEST_F(GraphicsTest, BatchesOfAFrameAppearInThatFramesLogAndAreGoneTheNext) {
    submitter.count = 2500;
    runtime.Step();
    auto calls = DrawLog::Get().calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].count, 1023);
    EXPECT_EQ(calls[1].count, 1023);
    EXPECT_EQ(calls[2].count, 454);
    EXPECT_EQ(DrawLog::Get().instanceCount(), 2500);
    EXPECT_EQ(calls[0].meshId, submitter.mesh.get());
    EXPECT_EQ(calls[0].material.lock(), submitter.material);
    EXPECT_EQ(calls[0].layer, 8);
    EXPECT_EQ(calls[0].castShadows, ShadowCastingMode::Off);
    EXPECT_FALSE(calls[0].receiveShadows);
    // The third batch starts at 2 * 1023 = 2046 and its 454 instances end at 2499; x equals the
    // instance index.
    EXPECT_EQ(calls[2].firstMatrix.GetPosition(), Vector3(2046, 0, 0));
    EXPECT_EQ(calls[2].lastMatrix.GetPosition(), Vector3(2499, 0, 0));
    const auto matrices = DrawLog::Get().Matrices(calls[1]);
    ASSERT_EQ(matrices.size(), 1023u);
    // Index 5 of the second batch is instance 1023 + 5 = 1028 overall.
    EXPECT_EQ(matrices[5].GetPosition(), Vector3(1028, 0, 0));

    // The count is 0 by now, so this frame submits nothing and the previous frame's calls must be
    // gone.
    runtime.Step();
    EXPECT_TRUE(DrawLog::Get().calls().empty());
    EXPECT_EQ(DrawLog::Get().instanceCount(), 0);
}

TEST_F(GraphicsTest, MoreThan1023InstancesInOneCallIsAnErrorAndRecordsNothing) {
    std::vector<Matrix4x4> matrices(1024);
    LogCapture log;
    EXPECT_FALSE(Graphics::DrawMeshInstanced(*submitter.mesh, 0, *submitter.material, matrices.data(), 1024));
    EXPECT_EQ(log.Count(LogLevel::Error, "1024 instances exceed the limit of 1023"), 1u);
    EXPECT_TRUE(Graphics::DrawMeshInstanced(*submitter.mesh, 0, *submitter.material, matrices.data(), 1023));
    // One pending call, not two, proves that the refused call left no trace.
    EXPECT_EQ(DrawLog::Get().pendingCalls().size(), 1u) << "outside a frame, a call waits for the next frame";
    runtime.Step();
    EXPECT_EQ(DrawLog::Get().instanceCount(), 1023);
}

TEST_F(GraphicsTest, FaultyCallsAreRefused) {
    std::vector<Matrix4x4> matrices(4);
    Material plain;
    struct Case {
        const char* why;
        std::function<bool()> call;
        const char* error;
    };
    // Each case breaks one rule and keeps the other arguments valid, so the expected error can
    // only come from that rule.
    const Case cases[] = {
        {"the material does not enable instancing",
         [&] { return Graphics::DrawMeshInstanced(*submitter.mesh, 0, plain, matrices.data(), 4); },
         "instancing"},
        {"a sub-mesh the mesh does not have",
         [&] {
             return Graphics::DrawMeshInstanced(*submitter.mesh, 1, *submitter.material, matrices.data(), 4);
         },
         "sub-mesh 1"},
        {"no matrices",
         [&] { return Graphics::DrawMeshInstanced(*submitter.mesh, 0, *submitter.material, nullptr, 4); },
         "no matrices"},
        {"a negative count",
         [&] {
             return Graphics::DrawMeshInstanced(*submitter.mesh, 0, *submitter.material, matrices.data(), -1);
         },
         "negative"},
    };
    for (const auto& c : cases) {
        // A fresh capture per case keeps the errors of earlier cases out of the count.
        LogCapture log;
        EXPECT_FALSE(c.call()) << c.why;
        EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1u) << c.why;
    }
    EXPECT_TRUE(DrawLog::Get().pendingCalls().empty());
}

TEST_F(GraphicsTest, TheLogNeverKeepsAMeshAlive) {
    std::vector<Matrix4x4> matrices(2);
    {
        // The only owner of this mesh leaves scope before the frame runs, so the log has to cope
        // with a mesh that is already gone.
        auto mesh = Mesh::CreateCube();
        MaterialPropertyBlock block;
        Graphics::DrawMeshInstanced(*mesh, 0, *submitter.material, std::span<const Matrix4x4>(matrices),
                                    &block);
    }
    runtime.Step();
    ASSERT_EQ(DrawLog::Get().callCount(), 1);
    const DrawCall& call = DrawLog::Get().calls()[0];
    EXPECT_TRUE(call.mesh.expired());
    // The block is destroyed by now as well; the call remembers only that one was passed and that
    // it held no values.
    EXPECT_TRUE(call.hasPropertyBlock);
    EXPECT_TRUE(call.propertyBlockEmpty);
}

}  // namespace
}  // namespace engine
