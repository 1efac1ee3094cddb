# Every screen of the gallery through theme switches (dark, light, dark): no colour of the palette
# left behind, readable texts, the kit's scroll bars; labels on the centre line of their toggles.
# A walk through the whole demo: long under the sanitizers, so its views and its dialogs are two
# functions run as two parts side by side.
zid_test(tst_theme_switch SOURCES tst_theme_switch.cpp SUPPORT TIMEOUT 600 SPLIT 2)
