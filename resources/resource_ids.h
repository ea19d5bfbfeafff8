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
#define IDM_IMPORT_LAUD           406   // no menu item; starts the LMS and LAUD converter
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

// DIFFRACTIONCALCULATOR: the enclosure diffraction calculator. Button 2 (IDCANCEL) is "Done".
#define IDC_DIFF_RASTER           7000
#define IDC_DIFF_EXAMPLE_2        7001
#define IDC_DIFF_EXAMPLE_1        7003
#define IDC_DIFF_SHOW_PHASE       7004
#define IDC_DIFF_DIPOLE           7006
#define IDC_DIFF_PISTON_LIST      7008
#define IDC_DIFF_MOVE             7009
#define IDC_DIFF_EDGE_SKETCH      7010
#define IDC_DIFF_CANVAS           7011
#define IDC_DIFF_CLEAR            7012
#define IDC_DIFF_INSERT_INDEX     7013
#define IDC_DIFF_DISTANCE         7014
#define IDC_DIFF_DISTANCE_LABEL   7015
#define IDC_DIFF_DIRECTIVITY      7017
#define IDC_DIFF_SQUARE           7018
#define IDC_DIFF_BEVEL            7019
#define IDC_DIFF_ROUND            7020
#define IDC_DIFF_BEVEL_A          7021
#define IDC_DIFF_BEVEL_B          7022
#define IDC_DIFF_ROUND_R          7023
#define IDC_DIFF_SPARE            7024
#define IDC_DIFF_ADD              7025
#define IDC_DIFF_INSERT           7026
#define IDC_DIFF_DELETE           7027
#define IDC_DIFF_PLOT             7028
#define IDC_DIFF_DIAMETER         7029
#define IDC_DIFF_TWO_DRIVERS      7030
#define IDC_DIFF_PRINT            1855
#define IDC_DIFF_MIC_LABEL        102
#define IDC_DIFF_DRIVER1_LABEL    140
#define IDC_DIFF_DRIVER2_LABEL    150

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

// "PLAYER_SX" besides the player controls above: the channel labels (the compile writes
// "FL OK" and so on into them) and the loaded profile's name.
#define IDC_PLAYER_LABEL_FL       60
#define IDC_PLAYER_LABEL_CC       61
#define IDC_PLAYER_LABEL_FR       62
#define IDC_PLAYER_LABEL_RL       63
#define IDC_PLAYER_LABEL_SB       64
#define IDC_PLAYER_LABEL_SB2      65
#define IDC_PLAYER_LABEL_RR       66
#define IDC_PLAYER_LABEL_SL       67
#define IDC_PLAYER_LABEL_SR       68
#define IDC_PLAYER_PROFILE_LABEL  190
#define IDC_PLAYER_PROFILE_NAME   35

// "CORVANE_TEST_TONES": the tone's output port and frequency.
#define IDC_TEST_TONE_PORT        5037
#define IDC_TEST_TONE_FREQUENCY   5038

// "Play_List", the Playlist Editor; the list view (2000) is created by the dialog itself.
#define IDC_PLAYLIST_LIST         2000
#define IDC_PLAYLIST_ADD          2001
#define IDC_PLAYLIST_DELETE       2002
#define IDC_PLAYLIST_SAVE         2003
#define IDC_PLAYLIST_LOAD         2004
#define IDC_PLAYLIST_CLEAR        2006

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

// The element dialogs "EnterInputPort", "EnterBehringer" and "EnterOutputPort".
#define IDC_PORT_EDIT             1020
#define IDC_NODE_LABEL            20
#define IDC_FILTER_SLOPE_LIST     1509
#define IDC_FILTER_FAMILY_LIST    1512
#define IDC_FILTER_FREQUENCY      1506
#define IDC_FILTER_BYPASS         1053
#define IDC_FILTER_GAIN           1515
#define IDC_FILTER_Q              1517
#define IDC_DRIVER_PATH           1600
#define IDC_DRIVER_BROWSE         1601
#define IDC_DRIVER_CLEAR          1607
#define IDC_EQ_F1                 1602
#define IDC_EQ_F2                 1603
#define IDC_OUTPUT_INCLUDE        1610
#define IDC_CHANNEL_DELAY         1518
#define IDC_CHANNEL_DELAY_CM      800
#define IDC_CABS_DELAY            1516
#define IDC_CABS_DELAY_CM         900
#define IDC_REVERSE_PHASE         1022
#define IDC_CHANNEL_GAIN          1615
// Copy Speaker dialog "Corvane_Copy_Speaker": source boxes 4950..4958, destination boxes
// 4960..4968, in the order of the speakers
#define IDC_COPY_FROM_GROUP       10
#define IDC_COPY_TO_GROUP         20
#define IDC_COPY_FROM_FIRST       4950
#define IDC_COPY_TO_FIRST         4960
// HBT editor dialog "TransferFunction"
#define IDC_HBT_DISTANCE_TEXT     10
#define IDC_HBT_RUN_TEXT          150
#define IDC_HBT_REFRESH           5001
#define IDC_HBT_HP_STOP           5002
#define IDC_HBT_LP_START          5003
#define IDC_HBT_DISTANCE          5005
#define IDC_HBT_HP_SLOPE          5006
#define IDC_HBT_LP_SLOPE          5007
#define IDC_HBT_PIN               5008
#define IDC_HBT_LOG_RUN           5009
#define IDC_HBT_PHASE_DISTANCE    5018
#define IDC_HBT_AMPLITUDE_DISTANCE 5019
#define IDC_HBT_HELP              5024
#define IDC_HBT_REFERENCE_PHASE   5025
#define IDC_HBT_SHOW              5026
#define IDC_HBT_LINEAR_RUN        5027
#define IDC_HBT_EFFICIENCY        5030
#define IDC_HBT_MIKE_CAL          7000
#define IDC_HBT_PREAMP_CAL        7001

// The converters' dialogs "ImportImpBox", "ImportLmsBox", "ImportClioBox" (same ids in all three)
#define IDC_IMPORT_LENGTH         9000
#define IDC_IMPORT_FREQUENCY      9001
#define IDC_IMPORT_AMPLITUDE      9002
#define IDC_IMPORT_PHASE          9003
#define IDC_IMPORT_DELAY          9005
#define IDC_IMPORT_SCALE          9006
#define IDC_IMPORT_EFFICIENCY     9007
#define IDC_IMPORT_PRINT          9008
#define IDC_IMPORT_CONVERT        9009
#define IDC_IMPORT_PREVIEW        7050
#define IDC_IMPORT_ERASE_LINES    7051
#define IDC_IMPORT_COLUMN_1       7052
#define IDC_IMPORT_COLUMN_2       7053
#define IDC_IMPORT_COLUMN_3       7054
#define IDC_IMPORT_COLUMN_4       7055
#define IDC_IMPORT_COLUMN_5       7056
#define IDC_IMPORT_COLUMN_COUNT   7057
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
// The "Processing" page of the MLS Measurements Control dialog (TAB_MLS_PROCESS): row k of
// the five buffers has its plus and minus boxes at 10300 + 2(k - 1) and 10301 + 2(k - 1), its
// store and clear buttons at 10310 + 2(k - 1) and 10311 + 2(k - 1), its thumbnail at
// 10319 + k and its show box at 10339 + k.
#define IDC_POST_PLUS_1           10300
#define IDC_POST_MINUS_1          10301
#define IDC_POST_PLUS_2           10302
#define IDC_POST_MINUS_2          10303
#define IDC_POST_PLUS_3           10304
#define IDC_POST_MINUS_3          10305
#define IDC_POST_PLUS_4           10306
#define IDC_POST_MINUS_4          10307
#define IDC_POST_PLUS_5           10308
#define IDC_POST_MINUS_5          10309
#define IDC_POST_STORE_1          10310
#define IDC_POST_CLEAR_1          10311
#define IDC_POST_STORE_2          10312
#define IDC_POST_CLEAR_2          10313
#define IDC_POST_STORE_3          10314
#define IDC_POST_CLEAR_3          10315
#define IDC_POST_STORE_4          10316
#define IDC_POST_CLEAR_4          10317
#define IDC_POST_STORE_5          10318
#define IDC_POST_CLEAR_5          10319
#define IDC_POST_THUMB_1          10320
#define IDC_POST_THUMB_2          10321
#define IDC_POST_THUMB_3          10322
#define IDC_POST_THUMB_4          10323
#define IDC_POST_THUMB_5          10324
#define IDC_POST_EXECUTE          10325
#define IDC_POST_MERGE            10326
#define IDC_POST_MERGE_FIRST      10327
#define IDC_POST_MERGE_SECOND     10328
#define IDC_POST_ADD_DB           10330
#define IDC_POST_DB_TEXT          10331
#define IDC_POST_DB_INDEX         10332
#define IDC_POST_ADD_DELAY        10333
#define IDC_POST_DELAY_TEXT       10334
#define IDC_POST_DELAY_INDEX      10335
#define IDC_POST_COPY_MASTER      10336
#define IDC_POST_COPY_INDEX       10337
#define IDC_POST_SHOW_1           10340
#define IDC_POST_SHOW_2           10341
#define IDC_POST_SHOW_3           10342
#define IDC_POST_SHOW_4           10343
#define IDC_POST_SHOW_5           10344
#define IDC_POST_SHOW_MASTER      10345
#define IDC_POST_DIFFRACTION_INDEX 10346
#define IDC_POST_SHOW_DRIVER      10348
#define IDC_POST_PHASE_DIFF       10351
#define IDC_POST_PHASE_FIRST      10352
#define IDC_POST_PHASE_SECOND     10353
#define IDC_POST_ADD_DIFFRACTION  10162
#define IDC_POST_MERGE_FREQUENCY  10172
#define IDC_POST_SHOW_PHASE       10192
#define IDC_POST_CLEAR_SCREEN     10137
#define IDC_POST_PRINT            1825
#define IDC_POST_PEN_COLOURS      310
// The "Clear" button that the "Overlaped Curves" page makes for itself.
#define IDC_OVERLAY_CLEAR         2164

// "Calibration File Data" (ENTERCREATECALIBRATION): type list, slope list, cut-off, Q and gain
// of the high-pass section and the four low-pass sections, and "Invert Response".
#define IDC_CAL_HP_SLOPE          7004
#define IDC_CAL_HP_TYPE           7005
#define IDC_CAL_HP_CUTOFF         7006
#define IDC_CAL_LP1_SLOPE         7007
#define IDC_CAL_LP1_TYPE          7008
#define IDC_CAL_LP1_CUTOFF        7009
#define IDC_CAL_INVERT            7010
#define IDC_CAL_LP1_Q             7012
#define IDC_CAL_LP1_GAIN          7013
#define IDC_CAL_LP2_TYPE          7020
#define IDC_CAL_LP2_SLOPE         7021
#define IDC_CAL_LP2_CUTOFF        7022
#define IDC_CAL_LP2_Q             7023
#define IDC_CAL_LP2_GAIN          7024
#define IDC_CAL_LP3_TYPE          7025
#define IDC_CAL_LP3_SLOPE         7026
#define IDC_CAL_LP3_CUTOFF        7027
#define IDC_CAL_LP3_Q             7028
#define IDC_CAL_LP3_GAIN          7029
#define IDC_CAL_LP4_TYPE          7030
#define IDC_CAL_LP4_SLOPE         7031
#define IDC_CAL_LP4_CUTOFF        7032
#define IDC_CAL_LP4_Q             7033
#define IDC_CAL_LP4_GAIN          7034
#define IDC_CAL_HP_Q              7035
#define IDC_CAL_HP_GAIN           7036

// The room equaliser dialog (ROOM_EQ, requested as "Room_EQ").
#define IDC_ROOM_EQ_THRESHOLD_TEXT   7
#define IDC_ROOM_EQ_VOLUME_TEXT      30
#define IDC_ROOM_EQ_IMPULSE_PANE     6000
#define IDC_ROOM_EQ_SPL_PANE         6001
#define IDC_ROOM_EQ_DELAY_PANE       6002
#define IDC_ROOM_EQ_LOCATION_1       6010
#define IDC_ROOM_EQ_LOCATION_6       6015
#define IDC_ROOM_EQ_THRESHOLD        6020
#define IDC_ROOM_EQ_FROM             6021
#define IDC_ROOM_EQ_TO               6022
#define IDC_ROOM_EQ_SLOPE            6023
#define IDC_ROOM_EQ_SHOW_EQ_PHASE    6024
#define IDC_ROOM_EQ_SHOW_EQ_SPL      6025
#define IDC_ROOM_EQ_SHOW_EQUALIZED   6026
#define IDC_ROOM_EQ_BYPASS           6027
#define IDC_ROOM_EQ_MARKS            6028
#define IDC_ROOM_EQ_CLEAR_ALL        6029
#define IDC_ROOM_EQ_RECALCULATE      6030
#define IDC_ROOM_EQ_AMPLITUDE_ONLY   6031
#define IDC_ROOM_EQ_SCALAR_AVERAGE   6032
#define IDC_ROOM_EQ_DRIVER           6033
#define IDC_ROOM_EQ_MEASURE          10102
#define IDC_ROOM_EQ_RATE             10120
#define IDC_ROOM_EQ_VOLUME           10125
#define IDC_ROOM_EQ_METER            10128
#define IDC_ROOM_EQ_LENGTH           10144
#define IDC_ROOM_EQ_ADD_DELAY        10147
#define IDC_ROOM_EQ_ADD_DB           10170
#define IDC_ROOM_EQ_SHOW_PHASE       10192
#define IDC_ROOM_EQ_USE_SAVED        10199
#define IDC_ROOM_EQ_ZOOM             10221
#define IDC_ROOM_EQ_WINDOW_TIME      10230

#ifndef RC_INVOKED
// Controls that code addresses by id and no template of the script names yet.

// The list boxes of the System-Wide Preferences window (shell/win32/shell.h: Preferences_Window)
// that show the endpoint lists.
constexpr int Capture_Device_List = 10029;
constexpr int Render_Device_List = 10030;

// The enclosure diffraction calculator: the labels and mode check boxes its example presets set.
constexpr int Baffle_Mic_Label_Id = IDC_DIFF_MIC_LABEL;
constexpr int Baffle_Driver1_Label_Id = IDC_DIFF_DRIVER1_LABEL;
constexpr int Baffle_Add_Check_Id = IDC_DIFF_ADD;
constexpr int Baffle_Insert_Check_Id = IDC_DIFF_INSERT;
constexpr int Baffle_Delete_Check_Id = IDC_DIFF_DELETE;
constexpr int Baffle_Move_Check_Id = IDC_DIFF_MOVE;
#endif

// Optimize / Export Impulse Response
#define IDC_IR_SAVE               6500
#define IDC_IR_FORMAT_LIST        6501
#define IDC_IR_OUTPUT_LIST        6502
#define IDC_IR_OPTIMIZE           6503
#define IDC_IR_CLEAR_SPL          6504
#define IDC_IR_WINDOW_LIST        6505
#define IDC_IR_CANDIDATE_LIST     6506
#define IDC_IR_TIME_SCROLL        6510
#define IDC_IR_GAIN_SCROLL        6511
#define IDC_IR_LONGER_FFT         6512
#define IDC_IR_SUMMARY_LIST       6513
#define IDC_IR_SHOW_REFERENCE     6514
#define IDC_IR_HIDE_PHASE_LIST    6515
#define IDC_IR_METHOD_1           6516
#define IDC_IR_METHOD_2           6517
#define IDC_IR_TEMPORAL_MASK      6518
#define IDC_IR_MINIMUM_PHASE      6519
#define IDC_IR_CONVOLVE_DRIVER    6520
#define IDC_IR_LOG_SCALE          6521
#define IDC_IR_FROM_MLS           6522
#define IDC_IR_FINE_TIME          6523
#define IDC_IR_OFFSET_EDIT        6524
#define IDC_IR_ADVANCE            6525
#define IDC_IR_SECOND_OUTPUT_LIST 6526
#define IDC_IR_TIME_TEXT          60
#define IDC_IR_GAIN_TEXT          70

// "WAVE_PLAYER_SX", the WAV player; the player controls, the channel labels and the profile
// name share the ids above.
#define IDC_WAV_SONG_TITLE        36
#define IDC_WAV_PLAYED_TEXT       5030
#define IDC_WAV_DATA_BYTES        5031
#define IDC_WAV_LOOP_TEXT_EVEN    5032
#define IDC_WAV_LOOP_TEXT_ODD     5036
