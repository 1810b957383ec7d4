/* Resource and control ids of QUARVEL-SR: the menu items (their rows are
 * the action table, actions.cpp), the dialog templates and their controls,
 * the help tables. The dialog templates are data in resources.cpp. */
#ifndef QUARVEL_SR_H
#define QUARVEL_SR_H

/* The main window, as the help tables name it. */
#define ID_QUARVEL 101

/* Menu bar and commands. */
#define IDM_FILE 1000
#define IDM_SAVE_PICTURE 1001
#define IDM_COPY_PICTURE 1002
#define IDM_QUIT 1004
#define IDM_CONTROL 1010
#define IDM_TRANSLATE 1011
#define IDM_ROTATE 1012
#define IDM_TIME 1013
#define IDM_SPEED 1014
#define IDM_RESET_VIEW 1015
#define IDM_RESET_TIME 1016
#define IDM_RESET_ALL 1017
#define IDM_OPTIONS 1020
#define IDM_FRAME 1021
#define IDM_FRAME_WORLD 1022
#define IDM_FRAME_OBJECT 1023
#define IDM_OBJECT 1024
#define IDM_LATTICE 1025
#define IDM_SPHERE 1026
#define IDM_DOPPLER 1027
#define IDM_FREEZE 1028
#define IDM_LOOP 1029
#define IDM_GRAPHICS 1030
#define IDM_FOG 1031
#define IDM_TEXTURE 1032
#define IDM_DETAIL 1033
#define IDM_VERY_HIGH 1034
#define IDM_HIGH 1035
#define IDM_MEDIUM 1036
#define IDM_LOW 1037
#define IDM_VERY_LOW 1038
#define IDM_DRAWING 1040
#define IDM_DRAW_ARRAYS 1041
#define IDM_DRAW_IMMEDIATE 1042
#define IDM_DRAW_SHADER 1043
#define IDM_HELP 1050
#define IDM_HELP_INDEX 1051
#define IDM_HELP_GENERAL 1052
#define IDM_HELP_USING 1053
#define IDM_PRODUCT_INFO 1054

/* Product Information. */
#define DLG_PRODINFO 2001
#define IDC_PI_ICON 2002
#define IDC_PI_NAME 2003
#define IDC_PI_VERSION 2004
#define IDC_PI_OK 2007

/* Translation Control. */
#define DLG_TRANSLATE 2101
#define IDC_TR_PLUS_X 2102
#define IDC_TR_MINUS_X 2103
#define IDC_TR_PLUS_Y 2104
#define IDC_TR_MINUS_Y 2105
#define IDC_TR_PLUS_Z 2106
#define IDC_TR_MINUS_Z 2107
#define IDC_TR_SCALE 2108
#define IDC_TR_OK 2110

/* Rotation Control. */
#define DLG_ROTATE 2201
#define IDC_RO_X 2202
#define IDC_RO_Y 2203
#define IDC_RO_Z 2204
#define IDC_RO_LABEL_X 2205
#define IDC_RO_LABEL_Y 2206
#define IDC_RO_LABEL_Z 2207
#define IDC_RO_ANGLE 2208
#define IDC_RO_ANGLE_VALUE 2209
#define IDC_RO_OK 2210

/* Time Control. */
#define DLG_TIME 2301
#define IDC_TI_PLUS 2302
#define IDC_TI_MINUS 2303
#define IDC_TI_SCALE 2305
#define IDC_TI_VALUE 2306
#define IDC_TI_OK 2310

/* Speed Control. */
#define DLG_SPEED 2401
#define IDC_SP_BAR 2402
#define IDC_SP_VALUE 2403
#define IDC_SP_FACTORS 2404
#define IDC_SP_OK 2410

/* Typed values, the effect switches, the shape at rest, and the readout
   and colour legend over the picture. */
#define IDM_SET_VALUES 1060
#define IDM_EFFECTS 1061
/* The effect switches' items: IDM_EFFECT_FIRST + their row in effects.h
   (room for 40). */
#define IDM_EFFECT_FIRST 1100
#define IDM_CONTRACTION (IDM_EFFECT_FIRST + 0)
#define IDM_LIGHT_DELAY (IDM_EFFECT_FIRST + 1)
#define IDM_DOPPLER_COLOURS (IDM_EFFECT_FIRST + 2)
#define IDM_SPECTRAL (IDM_EFFECT_FIRST + 3)
#define IDM_EXACT_DOPPLER (IDM_EFFECT_FIRST + 4)
#define IDM_SEARCHLIGHT (IDM_EFFECT_FIRST + 5)
#define IDM_CLASSICAL_DOPPLER (IDM_EFFECT_FIRST + 6)
#define IDM_REST_SHAPE 1067
#define IDM_READOUT 1068
#define IDM_LEGEND 1069

/* Set Values. */
#define DLG_SETVALUES 2501
#define IDC_SV_SPEED_LABEL 2502
#define IDC_SV_SPEED 2503
#define IDC_SV_TIME_LABEL 2504
#define IDC_SV_TIME 2505
#define IDC_SV_CAMERA_LABEL 2506
#define IDC_SV_CAMERA_X 2507
#define IDC_SV_CAMERA_Y 2508
#define IDC_SV_CAMERA_Z 2509
#define IDC_SV_ANGLE_LABEL 2510
#define IDC_SV_ANGLE 2511
#define IDC_SV_ACCELERATION_LABEL 2512
#define IDC_SV_ACCELERATION 2513
#define IDC_SV_ACCELERATE_AT_LABEL 2514
#define IDC_SV_ACCELERATE_AT 2515
#define IDC_SV_ACCELERATE_FOR_LABEL 2516
#define IDC_SV_ACCELERATE_FOR 2517
#define IDC_SV_RIM_SPEED_LABEL 2518
#define IDC_SV_RIM_SPEED 2519
#define IDC_SV_OK 2520
#define IDC_SV_APPLY 2521
#define IDC_SV_CANCEL 2522

/* Save Picture. */
#define DLG_SAVE_PICTURE 2601
#define IDC_PIC_AS_SHOWN 2602
#define IDC_PIC_OTHER 2603
#define IDC_PIC_WIDTH_LABEL 2604
#define IDC_PIC_WIDTH 2605
#define IDC_PIC_HEIGHT_LABEL 2606
#define IDC_PIC_HEIGHT 2607
#define IDC_PIC_OK 2610
#define IDC_PIC_CANCEL 2611

#define PANEL_GENERAL 100

/* A model file as the object: opening one, choosing it again, its size. */
#define IDM_OPEN_MODEL 1070
#define IDM_MODEL 1071
#define IDM_REAL_SIZE 1072
/* Their help panels, the dropping of files and the sample models. */
#define PANEL_OPEN_MODEL 450
#define PANEL_MODEL 451
#define PANEL_REAL_SIZE 452
#define PANEL_DROP_FILE 453
#define PANEL_SAMPLE_MODELS 454
/* Time made visible: the clocks, the comparison side by side (a choice per
   comparison), the rate of the clock (a choice per rate) and its steps. */
#define IDM_CLOCKS 1200
#define IDM_COMPARE 1201
#define IDM_COMPARE_OFF 1202
#define IDM_COMPARE_MEASURED 1203
#define IDM_COMPARE_NEWTONIAN 1204
#define IDM_COMPARE_REST 1205
#define IDM_TIME_RATE 1206
#define IDM_RATE_FIRST 1207 /* the rates of actions.cpp, in menu order */
#define IDM_STEP_FORWARD 1213
#define IDM_STEP_BACK 1214
/* Options > Motion: how the object moves with its frame, a choice each. */
#define IDM_MOTION 1500
#define IDM_MOTION_UNIFORM 1501
#define IDM_MOTION_ACCELERATE 1502
#define IDM_MOTION_SPIN 1503
#define IDM_MOTION_ROLL 1504
#define PANEL_MOTION 650
#define PANEL_CLOCKS 600
#define PANEL_COMPARE 610
#define PANEL_TIME_RATE 620
#define PANEL_STEP 621
/* Where the frames' clocks agree at time 0: a check item and its panel. */
#define IDM_TIME_ORIGIN 1215
#define PANEL_TIME_ORIGIN 640
/* Record Video: the menu item, the dialog and the progress dialog (their
   help tables are in resources.cpp). */
#define IDM_RECORD_VIDEO 1080
#define DLG_RECORD_VIDEO 2701
#define IDC_RV_BY_TIME 2702
#define IDC_RV_TIME 2703
#define IDC_RV_BY_PICTURES 2704
#define IDC_RV_PICTURES 2705
#define IDC_RV_RATE_LABEL 2706
#define IDC_RV_RATE 2707
#define IDC_RV_AS_SHOWN 2708
#define IDC_RV_OTHER 2709
#define IDC_RV_WIDTH_LABEL 2710
#define IDC_RV_WIDTH 2711
#define IDC_RV_HEIGHT_LABEL 2712
#define IDC_RV_HEIGHT 2713
#define IDC_RV_MP4 2714
#define IDC_RV_WEBM 2715
#define IDC_RV_OK 2716
#define IDC_RV_CANCEL 2717
#define DLG_RECORD_PROGRESS 2720
#define IDC_RP_TEXT 2721
#define IDC_RP_CANCEL 2722
/* The spacetime diagram: the menu item, its window (for the help table)
   and its help panel. */
#define IDM_DIAGRAM 1090
#define IDW_DIAGRAM 2800
#define PANEL_DIAGRAM 460
/* Scene files, the render command and the lessons: the menu items, the
   lesson panel and its controls, their help panels. */
#define IDM_OPEN_SCENE 1300
#define IDM_SAVE_SCENE 1301
#define IDM_COPY_RENDER_COMMAND 1302
#define IDM_LESSONS 1303
#define DLG_LESSON 2901
#define IDC_LE_TITLE 2902
#define IDC_LE_TEXT 2903
#define IDC_LE_BACK 2904
#define IDC_LE_SHOW 2905
#define IDC_LE_NEXT 2906
#define IDC_LE_CONTENTS 2907
#define IDM_LESSON_CONTENTS 1304
/* The lessons' contents: a heading per lesson from IDC_LC_HEADING_FIRST, a
   button per step from IDC_LC_STEP_FIRST (numbered through all lessons). */
#define DLG_LESSON_CONTENTS 3300
#define IDC_LC_HEADING_FIRST 3301
#define IDC_LC_STEP_FIRST 3400
#define PANEL_OPEN_SCENE 550
#define PANEL_SAVE_SCENE 551
#define PANEL_COPY_RENDER_COMMAND 552
#define PANEL_LESSONS 560
#define PANEL_LESSON_BACK 561
#define PANEL_LESSON_SHOW 562
#define PANEL_LESSON_NEXT 563
#define PANEL_LESSON_CONTENTS 564
/* The View menu: presenter mode and the key that hides or shows the control
   dialogs while presenting; their help panels. */
#define IDM_VIEW 1400
#define IDM_PRESENTER 1401
#define IDM_PRESENTER_DIALOGS 1402
#define PANEL_VIEW 700
#define PANEL_PRESENTER 701
/* The control panel: its menu item, its dialog, its controls (a switch per
   row of the panel's table from IDC_CP_SWITCH_FIRST, their group headings
   from IDC_CP_HEADING_FIRST), its help panel. */
#define IDM_CONTROL_PANEL 1403
#define DLG_CONTROL_PANEL 3000
#define IDC_CP_SPEED_LABEL 3001
#define IDC_CP_SPEED_VALUE 3002
#define IDC_CP_SPEED_BAR 3003
#define IDC_CP_TIME_VALUE 3004
#define IDC_CP_STEP_BACK 3005
#define IDC_CP_PLAY 3006
#define IDC_CP_STEP_FORWARD 3007
#define IDC_CP_SPEED_FACTORS 3008
#define IDC_CP_MOTION_VALUE 3009
#define IDC_CP_SWITCH_FIRST 3010
#define IDC_CP_HEADING_FIRST 3050
#define PANEL_CONTROL_PANEL 702

/* What Save Picture, Copy Picture and Record Video show: the picture, the
 * spacetime diagram, or both side by side. */
#define IDC_PIC_SHOWS_PICTURE 3100
#define IDC_PIC_SHOWS_DIAGRAM 3101
#define IDC_PIC_SHOWS_BOTH 3102
#define IDC_RV_SHOWS_PICTURE 3110
#define IDC_RV_SHOWS_DIAGRAM 3111
#define IDC_RV_SHOWS_BOTH 3112
#define PANEL_PICTURE_SHOWS 470
#define PANEL_VIDEO_SHOWS 471

/* The Edit menu: Undo and Redo of the view; their help panel. */
#define IDM_EDIT 1700
#define IDM_UNDO 1701
#define IDM_REDO 1702
#define PANEL_UNDO 720
/* The welcome card of the first start; its help panel, and the help's
   first look. */
#define DLG_WELCOME 3200
#define IDC_WE_TEXT 3201
#define IDC_WE_LESSON 3202
#define IDC_WE_EXPLORE 3203
#define IDC_WE_FIRST_LOOK 3204
#define IDC_WE_CLOSE 3205
#define PANEL_WELCOME 721
#define PANEL_FIRST_LOOK 105
/* Help > Keys: the sheet of every shortcut and picture key; its help panel. */
#define IDM_KEYS 1703
#define DLG_KEYS 3210
#define IDC_KE_KEYS 3211
#define IDC_KE_DOES 3212
#define IDC_KE_OK 3213
#define PANEL_KEYS 722
/* File > Open Recent: the files opened last, models and scenes, as items
   from IDM_RECENT_FIRST; its help panel. */
#define IDM_RECENT 1704
#define IDM_RECENT_FIRST 1710
#define RECENT_FILES 8
#define PANEL_RECENT 723
/* View > Overlay Size: the readout's and legend's size, one item a size. */
#define IDM_OVERLAY_SIZE 1730
#define IDM_OVERLAY_FIRST 1731 /* the sizes of actions.cpp, in menu order */
#define PANEL_OVERLAY_SIZE 724

#endif
