/*
 * Lays out the replay's buttons and interval field in one row of a tool window that stays above
 * the others.
 */
#include "main/ReplayControlForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Set when the start-up code creates the window and null again once it is destroyed.
TReplayControl* ReplayControl = nullptr;

TReplayControl::TReplayControl(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ReplayControl"));
    setWindowTitle(QStringLiteral("Velmor Replay"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    StartBtn = new QPushButton(QStringLiteral("Start"), this);
    PauseBtn = new QPushButton(QStringLiteral("Pause"), this);
    // Pause starts disabled, while Start and Step can be pressed at once.
    PauseBtn->setEnabled(false);
    StepBtn = new QPushButton(QStringLiteral("Step"), this);
    auto* caption = new QLabel(QStringLiteral("SP Interval:"), this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // At 1 the marks fall on positions 0, 1, 2 and so on.
    SPInterval = new QLineEdit(QStringLiteral("1"), this);
    SPInterval->setMaximumWidth(60);
    for (QWidget* w : std::initializer_list<QWidget*>{StartBtn, PauseBtn, StepBtn, caption, SPInterval}) layout->addWidget(w);
}
