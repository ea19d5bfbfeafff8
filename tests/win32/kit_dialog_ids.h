// tests/win32/kit_dialog_ids.h — control ids of the dialog kit's test dialog, shared by its
// template (dialog_kit_test.rc) and its procedure (dialog_kit_test.cpp).
#pragma once

#define IDC_KIT_NAME        101
#define IDC_KIT_GAIN        102
#define IDC_KIT_FREQUENCY   103
#define IDC_KIT_BYPASS      104
#define IDC_KIT_FAMILY      105
#define IDC_KIT_SLOPE       106
#define IDC_KIT_BROWSE      107
#define IDC_KIT_PATH        108
#define IDC_KIT_GAIN_LABEL  109
#define IDC_KIT_FILE_TITLE  110
