#pragma once

#include "core/analysis/ecganalysisrun.h"

#include <memory>

// An analysis run whose results the test publishes by hand, on the test's thread: what the overview
// and the beat marks see of a run, without running one.
class FakeAnalysisRun final : public EcgAnalysisRun
{
public:
    static std::shared_ptr<FakeAnalysisRun> create() { return std::shared_ptr<FakeAnalysisRun>(new FakeAnalysisRun); }

    void publish(EcgAnalysisResult result, double progress, bool finished);
    bool cancelled() const { return m_cancelled; }

    std::shared_ptr<const EcgAnalysisResult> snapshot() const override { return m_snapshot; }
    double progress() const override { return m_progress; }
    bool finished() const override { return m_finished || m_cancelled; }
    void cancel() override { m_cancelled = true; }
    void wait() const override {}

private:
    FakeAnalysisRun() = default;

    std::shared_ptr<const EcgAnalysisResult> m_snapshot = std::make_shared<EcgAnalysisResult>();
    double m_progress = 0;
    bool m_finished = false;
    bool m_cancelled = false;
};
