// The texts of the multi-scan tab: notification names, dictionary keys, text keys and pictures.
#pragma once

namespace uim::multiscan {

// Posted by the tab's controls.
inline constexpr const char* kMsImageSourceChangePost = "MsImageSourceChangePost";
// Each constant is a pointer to its text, so == between two char pointers compares addresses; make
// one side a std::string to compare the names themselves.
inline constexpr const char* kMsDestinationChangePost = "MsDestinationChangePost";
inline constexpr const char* kMsDuplexADFCheckPost = "MsDuplexADFCheckPost";
inline constexpr const char* kMsRecommendImageSettingCheckPost = "MsRecommendImageSettingCheckPost";
inline constexpr const char* kMsScanResultCheckPost = "MsScanResultCheckPost";

// Posted by the mode, and the scan-result window's status posts it follows.
inline constexpr const char* kChangeInputSourcePost = "changeInputSourcePost";
// Not the same key as "ImageSource" in the dictionary group below; both are plain char pointers,
// so the compiler accepts either one in the other's place.
inline constexpr const char* kInputSource = "InputSource";
inline constexpr const char* kSetALMUserInterfaceData = "setALMUserInterfaceData";
// This text begins with a capital although "changeInputSourcePost" and "setStandardModeIDPost" do
// not. An exact match is case-sensitive, so the text can't be derived from the constant's name.
inline constexpr const char* kOpenHelpBookPost = "OpenHelpBookPost";
inline constexpr const char* kHELP = "HELP";
inline constexpr const char* kHelpMode = "HelpMode";
inline constexpr const char* kSetStandardModeIDPost = "setStandardModeIDPost";
inline constexpr const char* kScanSettingFromAutoPost = "scanSettingFromAutoPost";
inline constexpr const char* kScanSettingFromMultiPost = "scanSettingFromMultiPost";
inline constexpr const char* kSetToSM = "SetToSM";
inline constexpr const char* kNeedScanResultWindowPost = "needScanResultWindowPost";
inline constexpr const char* kSetScanSoundTimerPost = "setScanSoundTimerPost";
// Begins with the whole text of kMultiScanMode, so tell the two apart by the full string and not
// by a prefix: "MultiScanMode_Scan" starts with "MultiScanMode" too.
inline constexpr const char* kMultiScanModeScan = "MultiScanMode_Scan";
inline constexpr const char* kSetResultShowStatusPost = "setResultShowStatusPost";
inline constexpr const char* kSetResultCloseStatusPost = "setResultCloseStatusPost";

// The model's "MultiScanMode" dictionary and the kept settings (spelled as stored).
inline constexpr const char* kMultiScanMode = "MultiScanMode";
// The test fixture's olderMenus writes "ImageSource" and "Destination" as literals, so a change of
// either text here has to be made there as well.
inline constexpr const char* kImageSource = "ImageSource";
inline constexpr const char* kDestination = "Destination";
// A key of its own beside "Destination": the texts differ by one letter, so a value kept under one
// is not found under the other. Settings already stored under this spelling would be lost to a
// lookup if it changed.
inline constexpr const char* kDestiation = "Destiation";
inline constexpr const char* kDefaultValue = "DefaultValue";
inline constexpr const char* kMenuItem = "MenuItem";
inline constexpr const char* kDuplexADF = "DuplexADF";
inline constexpr const char* kRecommendedImageProc = "RecommendedImageProc";
inline constexpr const char* kScanResult = "ScanResult";
inline constexpr const char* kShowResult = "ShowResult";

// String tables and keys.
inline constexpr const char* kUserInterfaceTable = "UserInterface";
inline constexpr const char* kToolTipsTable = "ToolTips";
inline constexpr const char* kAutoCaption = "AUTO_CAPTION";
inline constexpr const char* kMsCaption = "MS_CAPTION";
inline constexpr const char* kAutoExplanation = "AUTO_TXT_SCAN_EXPLANATION";
inline constexpr const char* kMsExplanation = "MS_TXT_EXPLANATION";
inline constexpr const char* kHowToPutTitle = "AUTO_TXT_HELP_HOWTOPUT";
// The prefix of a key does not follow from where it is used: this group mixes AUTO_, MS_ and keys
// with neither, such as "DESTINATION". Take the constant and don't build a key from a prefix.
inline constexpr const char* kDuplexTitle = "AUTO_CHK_DUPLEX_SCAN";
inline constexpr const char* kRecommendedTitle = "MS_CHK_RECOMMENDED";
inline constexpr const char* kScanSettingTitle = "MS_TXT_SCANSETTING";
inline constexpr const char* kSourceTitle = "MS_TXT_SOURCE";
inline constexpr const char* kDestinationTitle = "DESTINATION";
inline constexpr const char* kConfirmScanTitle = "MS_CHK_CONFIRMSCAN";
inline constexpr const char* kScanCaption = "SCAN";
inline constexpr const char* kHelp1500Title = "MS_TXT_HELP_1500";
inline constexpr const char* kInstructionsTitle = "MS_TXT_INSTRUCTIONS";
inline constexpr const char* kHelpTitle = "MS_TXT_HELP";
// A printf pattern taking one int, written without padding: 3 gives "MIMS3" and 12 gives "MIMS12".
// It is no key until it has been formatted.
inline constexpr const char* kSourceItemKey = "MIMS%d";
// Filled in the same way, so 2 gives "MDST2"; an item's number therefore has to match the number
// in the string table's key.
inline constexpr const char* kDestinationItemKey = "MDST%d";

// The keys from here to kTTClose all start with "TT_", which none of the keys above does, so the
// two groups cannot collide.
inline constexpr const char* kTTHowToPut = "TT_MT_BTN_HELP_HOWTOPUT";
inline constexpr const char* kTTSource = "TT_SP_CMB_SOURCESELECT";
inline constexpr const char* kTTDestination = "TT_SP_CMB_SELECT_PURPOSE";
inline constexpr const char* kTTDuplex = "TT_MS_CHK_DUPLEX_SCAN";
// The next key with "_LUNE" added; the two are separate entries, and a lookup of one does not fall
// back to the other by itself.
inline constexpr const char* kTTRecommendedLune = "TT_MS_CHK_RECOMMENDED_LUNE";
inline constexpr const char* kTTRecommended = "TT_MS_CHK_RECOMMENDED";
inline constexpr const char* kTTResult = "TT_MS_CHK_VERIFY_SCAN_RESULT";
inline constexpr const char* kTTScan = "TT_SP_MULTI_SCAN";
inline constexpr const char* kTTHelp1500 = "TT_VIEW_HELP_1500";
inline constexpr const char* kTTHelp = "TT_VIEW_HELP";
inline constexpr const char* kTTPreferences = "TT_PGADV_PREFSET_BTN";
inline constexpr const char* kTTClose = "TT_MAIN_CLOSE";

// Pictures of the framework's bundle.
inline constexpr const char* kOmaDoc2 = "Oma_doc_2.tiff";
inline constexpr const char* kOmaDoc = "Oma_doc.tiff";
inline constexpr const char* kOmaLet = "Oma_let.tiff";
inline constexpr const char* kOmaFilm = "Oma_film.tiff";
inline constexpr const char* kOmaAdf = "Oma_adf.tiff";
inline constexpr const char* kTifMultiScan = "TifMultiScan.tiff";
// A pattern for one int, as the item keys are: 4 gives "MsImageSource4.icns". The extension is
// part of the pattern, so nothing is to be appended.
inline constexpr const char* kMsImageSourcePicture = "MsImageSource%d.icns";
inline constexpr const char* kMsDestinationPicture = "MsDestination%d.icns";
inline constexpr const char* kOmaScanBtnN = "OmaScanBtn_n.tiff";
inline constexpr const char* kOmaScanBtnP = "OmaScanBtn_p.tiff";
inline constexpr const char* kOmaScanBtnD = "OmaScanBtn_d.tiff";
// A second set of three scan button pictures, whose endings are words where the set above has
// single letters; the names of one set can't be turned into the other's by swapping the stem.
inline constexpr const char* kScanButtonIn = "ScanButton_In.tiff";
inline constexpr const char* kScanButtonOut = "ScanButton_Out.tiff";
inline constexpr const char* kScanButtonDown = "ScanButton_Down.tiff";
inline constexpr const char* kHelpS = "BT_HELP_S.tiff";
inline constexpr const char* kHelpN = "BT_HELP_N.tiff";
inline constexpr const char* kHelpG = "BT_HELP_G.tiff";
// These three are .icns while the BT_HELP pictures are .tiff, so code handling both sets must take
// the whole file name.
inline constexpr const char* kToolHelpOn = "ToolHelp_on.icns";
inline constexpr const char* kToolHelpOff = "ToolHelp_off.icns";
inline constexpr const char* kToolHelpDis = "ToolHelp_dis.icns";

}  // namespace uim::multiscan
