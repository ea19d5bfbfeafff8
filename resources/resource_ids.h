// resources/resource_ids.h — menu command and control ids shared by the .rc script and code.
// Plain #defines: the resource compiler reads this file too.
#pragma once

// "   File   "
#define IDM_NEW                   100
#define IDM_OPEN_DRIVER_FILE      101
#define IDM_SAVE_DRIVER_AS        102
#define IDM_OPEN_PROJECT_FILE     103
#define IDM_SAVE_PROJECT_AS       104
#define IDM_PRINT                 105
#define IDM_EXIT                  106
#define IDM_ABOUT                 107
#define IDM_COPY                  108
#define IDM_COPY_SCREEN           109
#define IDM_PREFERENCES           110
#define IDM_LAST_DRIVER_FILE      113
#define IDM_LAST_PROJECT_FILE     114

// "Import/Export Data"
#define IDM_IMPORT_IMP            401
#define IDM_IMPORT_LMS            402
#define IDM_IMPORT_CLIO           403
#define IDM_IMPORT_MLSSA          404
#define IDM_EXPORT_SPL_PHASE      501
#define IDM_EXPORT_IMPULSE        502
#define IDM_POSITION_IR_WINDOWS   503

// "Driver Files"
#define IDM_DIFFRACTION_MODEL     306
#define IDM_FILE_EDITOR           308
#define IDM_PEN_COLOURS           310

// "  System Design  "
#define IDM_STEREO_2X3            200
#define IDM_STEREO_2X4            201
#define IDM_STEREO_2X2            202
#define IDM_HOME_THEATRE_1        210
#define IDM_HOME_THEATRE_2        211
#define IDM_HOME_THEATRE_3        212
#define IDM_HOME_THEATRE_4        213
#define IDM_HOME_THEATRE_5        214
#define IDM_HOME_THEATRE_6X1      220
#define IDM_HOME_THEATRE_6X2      221
#define IDM_BLANK_STEREO          230
#define IDM_BLANK_HOME_THEATRE    231
#define IDM_BLANK_QUADRO          232
#define IDM_ASSIGN_PROFILES       233
#define IDM_BLANK_KZR_52          235
#define IDM_KZR_HOME_THEATRE_2    236
#define IDM_HOME_THEATRE_72_KZR   237
#define IDM_HOME_THEATRE_72_CABS  238
#define IDM_STEREO_2X2_SUBS       239
#define IDM_CURRENT_SYSTEM        240

// "Playback"
#define IDM_PLAYER_MODE           234
#define IDM_WAVE_PLAYER_MODE      250

// "Measurements" and "Help"
#define IDM_DIGITAL_MLS           1102
#define IDM_SX_HELP               1201

// "Printout Control" (template ENTERSCALES)
#define IDC_PRINT_DRIVER          7000
#define IDC_PRINT_PRINTER         7001
#define IDC_PRINT_PORT            7002
#define IDC_PRINT_LANDSCAPE       807
#define IDC_PRINT_PORTRAIT        808
#define IDC_PRINT_SCALE_LIST      809
#define IDC_PRINT_SCALE_LABEL     7005
#define IDC_PRINT_OFFSET_X        810
#define IDC_PRINT_OFFSET_Y        811
#define IDC_PRINT_COLOUR_COUNT    812

// MDI children are listed at the end of the File menu with ids from here on.
#define IDM_FIRST_MDI_CHILD       40

// System Design + Player dialog "ComponentCADSelection"
#define IDC_DESIGN_PALETTE        1024
#define IDC_TOOL_DRAW             1002
#define IDC_TOOL_MOVE             1007
#define IDC_TOOL_WIPE_COMP        1008
#define IDC_TOOL_WIPE_WIRE        1016
#define IDC_SHOW_NODES            1050
#define IDC_SHOW_RASTER           1051
#define IDC_COPY_SPEAKER          1052
#define IDC_CLEAR_PLOTS           1054
#define IDC_CURVE_SELECTION       4810
#define IDC_TEST_TONES            4811
#define IDC_SPL_ONLY_EQ           4910
#define IDC_WIDE_WINDOW           20011
#define IDC_FRONT_LEFT            20001
#define IDC_FRONT_RIGHT           20002
#define IDC_CENTRE                20003
#define IDC_REAR_LEFT             20004
#define IDC_REAR_RIGHT            20005
#define IDC_SUB                   20006
#define IDC_SUB_2                 20007
#define IDC_SIDE_LEFT             20008
#define IDC_SIDE_RIGHT            20009
#define IDC_INPUT_METER           10128
#define IDC_OUTPUT_METER          10129
#define IDC_PLAY                  5000
#define IDC_STOP                  5010
#define IDC_GAIN_TEXT             30
#define IDC_VOLUME                5020
#define IDC_CAPTURE_PERIOD_TEXT   50
#define IDC_CAPTURE_LATENCY_TEXT  5032
#define IDC_CAPTURE_FRAMES_TEXT   5034
#define IDC_RENDER_D1_TEXT        5030
#define IDC_RENDER_D2_TEXT        5031
#define IDC_RENDER_DELAY_TEXT     5036

// "PROJECTFILE", the profile list dialog: the path field and the Browse button of Profile k
// are IDC_PROFILE_PATH_1 + k - 1 and IDC_PROFILE_BROWSE_1 + k - 1; labels 10, 20, 30, 40 and
// 50 for the rest.
#define IDC_PROFILE_PATH_1        10500
#define IDC_PROFILE_PATH_2        10501
#define IDC_PROFILE_PATH_3        10502
#define IDC_PROFILE_PATH_4        10503
#define IDC_PROFILE_PATH_5        10504
#define IDC_PROFILE_PATH_6        10505
#define IDC_PROFILE_PATH_7        10506
#define IDC_PROFILE_PATH_8        10507
#define IDC_PROFILE_PATH_9        10508
#define IDC_PROFILE_PATH_10       10509
#define IDC_PROFILE_BROWSE_1      10510
#define IDC_PROFILE_BROWSE_2      10511
#define IDC_PROFILE_BROWSE_3      10512
#define IDC_PROFILE_BROWSE_4      10513
#define IDC_PROFILE_BROWSE_5      10514
#define IDC_PROFILE_BROWSE_6      10515
#define IDC_PROFILE_BROWSE_7      10516
#define IDC_PROFILE_BROWSE_8      10517
#define IDC_PROFILE_BROWSE_9      10518
#define IDC_PROFILE_BROWSE_10     10519
// Plot Control dialog "Corvane_Plots"
#define IDC_PLOT_SPL_GROUP        10
#define IDC_PLOT_PHASE_GROUP      20
#define IDC_PLOT_DRIVER_SPL       4800
#define IDC_PLOT_FILTER_SPL       4801
#define IDC_PLOT_HBT_SPL          4802
#define IDC_PLOT_FINAL_SPL        4803
#define IDC_PLOT_SYSTEM_SPL       4804
#define IDC_PLOT_DRIVER_PHASE     4805
#define IDC_PLOT_FILTER_PHASE     4806
#define IDC_PLOT_HBT_PHASE        4807
#define IDC_PLOT_FINAL_PHASE      4808
#define IDC_PLOT_SYSTEM_PHASE     4809
#define IDC_PLOT_HBT_FILTER_SPL   4811
#define IDC_PLOT_HBT_FILTER_PHASE 4812

// The "MLS" page of the MLS Measurements Control dialog (TAB_MLS_ACQUIRE).
#define IDC_MLS_OUTPUT_TEXT       30
#define IDC_MLS_LENGTH_TEXT       71
#define IDC_MLS_PEN_COLOURS       310
#define IDC_MLS_PRINT             1825
#define IDC_MLS_EFFICIENCY        5030
#define IDC_MLS_WAV_CH1           6530
#define IDC_MLS_WAV_CH2           6531
#define IDC_MLS_TEMPLATE          6532
#define IDC_MLS_CREATE_CAL        7002
#define IDC_MLS_EXPORT_CAL        7003
#define IDC_MLS_FROM_48K          7031
#define IDC_MLS_LINEAR_INTERP     7033
#define IDC_MLS_DECIMATE          7034
#define IDC_MLS_RUN               10102
#define IDC_MLS_RATE              10120
#define IDC_MLS_LEVEL             10125
#define IDC_MLS_METER             10128
#define IDC_MLS_CLEAR_SPL         10137
#define IDC_MLS_RESET_CAL         10138
#define IDC_MLS_PULSE_DELAY       10147
#define IDC_MLS_WINDOW_TYPE       10148
#define IDC_MLS_WINDOW_WIDTH      10149
#define IDC_MLS_CALCULATE_SPL     10151
#define IDC_MLS_SPL_SMOOTHING     10158
#define IDC_MLS_IMPORT_MIKE       10163
#define IDC_MLS_ADD_DB            10170
#define IDC_MLS_DELAY_READ        10188
#define IDC_MLS_DELAY_READ_TEXT   10189
#define IDC_MLS_SHOW_PHASE        10192
#define IDC_MLS_SHOW_WINDOW       10193
#define IDC_MLS_SAVE_IR           10196
#define IDC_MLS_MIKE_USE          10198
#define IDC_MLS_USE_SAVED         10199
#define IDC_MLS_ZOOM              10221
#define IDC_MLS_PREAMP_USE        10223
#define IDC_MLS_IMPORT_PREAMP     10224
#define IDC_MLS_SHOW_CAL          10225
#define IDC_MLS_PRE_EMPHASIS      10228
#define IDC_MLS_BOTH_CHANNELS     10229
#define IDC_MLS_WINDOW_TIME       10230
#define IDC_MLS_CPLX_SMOOTHING    10240

#ifndef RC_INVOKED
// Controls that code addresses by id and no template of the script names yet.

// The list boxes of the System-Wide Preferences window (shell/shell.h: Preferences_Window)
// that show the endpoint lists.
constexpr int Capture_Device_List = 10029;
constexpr int Render_Device_List = 10030;

// The enclosure diffraction calculator: the labels and mode check boxes its example presets set.
constexpr int Baffle_Mic_Label_Id = 102;
constexpr int Baffle_Driver1_Label_Id = 140;
constexpr int Baffle_Add_Check_Id = 7025;
constexpr int Baffle_Insert_Check_Id = 7026;
constexpr int Baffle_Delete_Check_Id = 7027;
constexpr int Baffle_Move_Check_Id = 7009;
#endif
