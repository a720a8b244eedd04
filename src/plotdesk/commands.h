#pragma once
// The program's commands, numbered as its menu and toolbar know them, and the
// string table of status-bar hints.

#include <QString>

enum Command {
  CmAbout = 2009,
  CmOpen = 3001,
  CmSaveAs = 3002,
  CmSetupPlotter = 3003,
  CmPlot = 3004,
  CmClose = 3005,
  CmResume = 3006,
  CmEstimate = 3007,
  // The recent files of the "Файл" menu, CmRecent to CmRecent + 3.
  CmRecent = 3011,
  CmPaper = 4001,
  CmPlacement = 4003,
  CmZoomIn = 5001,
  CmZoomOut = 5002,
  CmFitView = 5003,
  CmPenUp = 5004,
  CmExit = 24310,
};

// The hint numbered id, or an empty text when the table has none.
QString StringTable(int id);
