// The replay window's buttons and the replay's pace: one source point per turn of the event loop,
// paused at interval marks in step mode.
#include "main/MainForm.h"

#include "domain/SPSFileData.h"
#include "main/Replay.h"
#include "main/ReplayControlForm.h"
#include "project/OpenProjectState.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The captions double as state: StartBtnClick, PauseBtnClick and StepBtnClick branch on them, so a
// caption changed in one setText must change in these comparisons too.
bool Reads(const QPushButton* button, const char* caption) { return button->text() == QLatin1String(caption); }

}  // namespace

// False while step mode is still running towards its next mark. The timer is tested last because
// it does not exist before the first StartReplay.
bool TMain::ReplayPaused() const { return replay_ && stepMode_ && !replayTimer_->isActive(); }

void TMain::StartBtnClick() {
    if (!ReplayControl) return;
    if (Reads(ReplayControl->StartBtn, "Start"))
        StartReplay();
    else
        StopReplay();
}

void TMain::StartReplay() {
    App::OpenProjectState& state = App::ProjectState();
    ReplayControl->StartBtn->setText(QStringLiteral("Stop"));
    // The old position's mark is cleared before the position is zeroed, since the lookup depends
    // on it.
    if (Domain::SPS::point_struct* selected = SourcePointAt(state, state.ReplayPosition)) selected->replayMark = false;
    state.ReplayPosition = {0, 0, 0};
    state.PlayedPointCount = 0;
    if (replayView_) replayView_->BeginReplay();
    state.ReceiverSelected = false;
    MapBtnClick();
    state.SourceSelected = true;
    replay_ = std::make_unique<TReplay>(state, replayView_, [] {
        return ReplayControl ? TReplay::IntervalFromText(ReplayControl->SPInterval->text().toLatin1().toStdString()) : 1L;
    });
    stepMode_ = false;
    ReplayControl->PauseBtn->setEnabled(true);
    if (!replayTimer_) {
        replayTimer_ = new QTimer(this);
        replayTimer_->setInterval(0);
        connect(replayTimer_, &QTimer::timeout, this, [this] { ReplayTick(); });
    }
    replayTimer_->start();
}

void TMain::ReplayTick() {
    if (!replay_) return;
    const TReplay::StepResult result = replay_->Step();
    // Finishing ends the replay even in step mode. A mark only stops the timer and keeps replay_,
    // so a later start of the timer carries on from there.
    if (result == TReplay::StepResult::Finished)
        ReplayTerminated();
    else if (result == TReplay::StepResult::PlayedAtMark && stepMode_)
        replayTimer_->stop();
}

void TMain::StopReplay() {
    // FormClose calls this whether or not a replay ran; without one, the timer may still be null.
    if (!replay_) return;
    replayTimer_->stop();
    ReplayTerminated();
}

void TMain::PauseBtnClick() {
    if (!ReplayControl) return;
    if (Reads(ReplayControl->PauseBtn, "Pause")) {
        ReplayControl->PauseBtn->setText(QStringLiteral("Resume"));
        // Pausing leaves the timer running: the replay plays on until ReplayTick meets a mark.
        stepMode_ = true;
        return;
    }
    ReplayControl->PauseBtn->setText(QStringLiteral("Pause"));
    stepMode_ = false;
    if (replay_ && !replayTimer_->isActive()) replayTimer_->start();
}

void TMain::StepBtnClick() {
    if (!ReplayControl) return;
    if (Reads(ReplayControl->StartBtn, "Start")) {
        StartBtnClick();
        // Set after StartBtnClick because StartReplay clears it, and before control returns to the
        // event loop, which delivers the first tick.
        stepMode_ = true;
    } else {
        stepMode_ = true;
        if (replay_ && !replayTimer_->isActive()) replayTimer_->start();
    }
    // With this caption, the next click on PauseBtn leaves step mode and runs on.
    ReplayControl->PauseBtn->setText(QStringLiteral("Resume"));
}

void TMain::ReplayTerminated() {
    App::ProjectState().PlayedPointCount = 0;
    replay_.reset();
    stepMode_ = false;
    if (ReplayControl) {
        ReplayControl->StartBtn->setText(QStringLiteral("Start"));
        ReplayControl->PauseBtn->setText(QStringLiteral("Pause"));
        ReplayControl->PauseBtn->setEnabled(false);
    }
    if (replayView_) replayView_->EndReplay();
}
