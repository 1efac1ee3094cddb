# Every screen of the gallery through theme switches (dark, light, dark): no colour of the palette
# left behind, readable texts and icons, the kit's scroll bars; in Spanish, no English text; labels on
# the centre line of their toggles. Walks through the whole demo: long under the sanitizers, so its
# views and its dialogs, in each check, are functions of their own run as three parts side by side.
zid_test(tst_theme_switch SOURCES tst_theme_switch.cpp SUPPORT TIMEOUT 600 SPLIT 3)
