#pragma once

namespace karven::gui {

// Command identifiers of the menu, toolbar and accelerators. The numbers are the
// program's historic command ids; tests and later dialogs find actions by them.
enum CommandId : int {
  kOptimum = 32771,
  kPowellMethod = 32775,
  kConjugateGradients = 32776,
  kDirectSearch = 32782,
  kPenaltyFunctions = 32783,
  kTripleScheme = 32788,
  kLagrangeFunctions = 32790,
  kCluster = 32792,
  kFunction = 32795,
  kEdit = 32797,
  kUcmSettings = 32798,
  kNlpSettings = 32799,
  kGlobalSettings = 32800,
  kSet = 32801,
  kMulticriteria = 32802,
  kLipschitzConstants = 32803,   // beside the historic commands: Options > "Lipschitz constants..."
  kViewLandscape = 32804,        // beside the historic commands: View > "Landscape"
  kCompareMethods = 32810,       // beside them as well: Solve > "Compare methods..."
  kMoreMethodsSettings = 32811,  // Options > "More methods..."
  kBudgetSettings = 32812,       // Options > "Budget..."
  kPopulationSettings = 32813,   // Options > "Population methods..."
  // Solve > More methods: NLopt's algorithms, kNloptFirst + their index in the
  // catalogue.
  kNloptFirst = 32820,
  // Solve > More methods > Population and Several objectives: pagmo2's
  // algorithms, kPagmoFirst + their index in the catalogue.
  kPagmoFirst = 32860,
  kFileNew = 57600,
  kFileOpen = 57601,
  kFileSave = 57603,
  kFileSaveAs = 57604,
  kFilePrintSetup = 57606,
  kFilePrint = 57607,
  kFilePrintPreview = 57609,
  kFileMruFile1 = 57616,
  kEditCopy = 57634,
  kEditCut = 57635,
  kEditPaste = 57637,
  kEditUndo = 57643,
  kAppAbout = 57664,
  kAppExit = 57665,
  kHelpFinder = 57667,
  kContextHelp = 57669,
  kHelp = 57670,
  kNextPane = 57680,
  kPrevPane = 57681,
  kViewToolbar = 59392,
  kViewStatusBar = 59393,
};

// The four most recently used files.
inline constexpr int kRecentFileCount = 4;

}  // namespace karven::gui
