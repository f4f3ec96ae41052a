#pragma once
#include "project/ProjectParms.h"

#include <QMainWindow>
#include <QString>

// Created once at start-up; lives until the application ends.
class TSetup : public QMainWindow {
    Q_OBJECT
public:
    explicit TSetup(QWidget* parent = nullptr);

    // Every page shows the project's values.
    void LoadFromProject(const proj_parms_struct& parms);
    // The pages' values into the project record; members no page shows stay as they are.
    void StoreToProject(proj_parms_struct& parms) const;
    void SetPageContent(const QString& caption, QWidget* content);

signals:
    void okClicked();
    void applyClicked();
    void cancelClicked();

private:
    proj_parms_struct shown_;
};

extern TSetup* SetupForm;
