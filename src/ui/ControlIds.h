#pragma once

// The windows' control numbers, beside the objectName each control carries. Windows and tests find
// controls by objectName; the numbers decide behaviour that is keyed by control (hover pictures,
// caption placement) and tie the code to the dialogs it stands for.
namespace ControlId {

// Phone window: labels
inline constexpr int statusLabel = 1015;
inline constexpr int numberLabel = 1016;
inline constexpr int phoneNameLabel = 1319;
inline constexpr int callTimerLabel = 1126;
inline constexpr int captionLabel = 1236;
inline constexpr int footerLabel = 1266;
inline constexpr int internetLabel = 1315;
inline constexpr int balanceLabel = 1167;
inline constexpr int playFileLabel = 1146;
inline constexpr int focusSink = 1164;

// Phone window: buttons
inline constexpr int dialPadFirst = 1000; // 1000..1011: 1 2 3 4 5 6 7 8 9 * 0 #
inline constexpr int callButton = 1012;
inline constexpr int endButton = 1013;
inline constexpr int lineButtonFirst = 1018; // 1018..1023: lines 1 to 6
inline constexpr int minimizeButton = 1078;
inline constexpr int closeButton = 1079;
inline constexpr int helpButton = 1082;
inline constexpr int holdButton = 1084;
inline constexpr int recordButton = 1085;
inline constexpr int autoAnswerButton = 1086;
inline constexpr int doNotDisturbButton = 1088;
inline constexpr int showContactsButton = 1090;    // ">>"
inline constexpr int showRecentCallsButton = 1155; // "<<"
inline constexpr int playButton = 1147;
inline constexpr int backButton = 1228;
inline constexpr int clearButton = 1229;
inline constexpr int recentCallsButton = 1231;
inline constexpr int contactsButton = 1233;
inline constexpr int transferButton = 1234;
inline constexpr int conferenceButton = 1235;
inline constexpr int accountButton = 1242;
inline constexpr int menuButton = 1265;
inline constexpr int micSlider = 1080;
inline constexpr int speakerSlider = 1081;
inline constexpr int speakerMuteButton = 1317;
inline constexpr int micMuteButton = 1318;

// Phone window: the account fields kept out of view
inline constexpr int userNameField = 1026;
inline constexpr int passwordField = 1027;
inline constexpr int brandPinField = 1028;
inline constexpr int savePasswordBox = 1269;

// Login dialog
inline constexpr int loginButton = 1302;

// Menu 133
inline constexpr int accountLoginCommand = 32771;
inline constexpr int aboutCommand = 32777;
inline constexpr int exitCommand = 32778;

} // namespace ControlId
