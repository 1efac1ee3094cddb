# Every screen of the gallery through theme switches (dark, light, dark): no colour of the palette
# left behind, readable texts, the kit's scroll bars; labels on the centre line of their toggles.
# A walk through the whole demo: long under the sanitizers.
zid_test(tst_theme_switch SOURCES tst_theme_switch.cpp SUPPORT TIMEOUT 600)
