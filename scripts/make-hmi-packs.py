#!/usr/bin/env python3
"""Writes the built-in industry look pack and control-skin catalogue (English and
Chinese editions) and one PNG per skin into hmi-schema/res. Deterministic: run it
again after changing a table below and commit what it writes."""
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hmi-schema", "res")

# --- colours ---------------------------------------------------------------
COLOURS = {
    "gray": ("#8A8F98", "gray", "灰色"), "red": ("#D32F2F", "red", "红色"), "green": ("#2E7D32", "green", "绿色"),
    "white": ("#F5F5F5", "white", "白色"), "black": ("#212121", "black", "黑色"), "silver": ("#C0C4C8", "silver", "银色"),
    "magenta": ("#C2185B", "magenta", "品红"), "skyblue": ("#4FC3F7", "sky blue", "天蓝"),
    "brown": ("#795548", "brown", "棕色"), "redorange": ("#F4511E", "red-orange", "橙红"),
    "orange": ("#FB8C00", "orange", "橙色"), "charcoal": ("#37474F", "charcoal", "炭灰"),
    "offwhite": ("#EEEAE0", "off-white", "米白"), "rose": ("#E57373", "rose", "玫红"), "blue": ("#1E88E5", "blue", "蓝色"),
    "cyan": ("#00ACC1", "cyan", "青色"), "yellow": ("#FDD835", "yellow", "黄色"),
    "lightblue": ("#90CAF9", "light blue", "浅蓝"), "paleyellow": ("#FFF59D", "pale yellow", "浅黄"),
    "navy": ("#1A237E", "navy", "藏青"), "pink": ("#F48FB1", "pink", "粉色"), "purple": ("#8E24AA", "purple", "紫色"),
}

# --- skin types, in catalogue order ------------------------------------------
# type: (ordinal, EN group, ZH group, ZH type label, style family, ids)
DOMES = ["magenta_01", "magenta_02", "skyblue_01", "brown_01", "brown_02", "redorange_01", "orange_01", "orange_02",
         "charcoal_01", "charcoal_02", "offwhite_01", "rose_01", "rose_02", "white_01", "white_02", "white_03", "red_01",
         "red_02", "blue_01", "cyan_01", "yellow_01", "yellow_02", "yellow_03", "yellow_04"]
BALLS = ["redorange_02", "orange_01", "orange_02", "lightblue_01", "paleyellow_01", "paleyellow_02", "paleyellow_03",
         "charcoal_01", "charcoal_02", "navy_01", "offwhite_01", "gray_01", "pink_01", "purple_01", "purple_02", "red_01",
         "green_01", "green_02", "green_03", "blue_01", "blue_02", "blue_03", "yellow_01"]
TYPES = [
    ("rocker_switch", "rocker switch", "船型开关", "船型开关", [
        "rocker_square_io_gray_01", "rocker_square_io_gray_02", "rocker_square_onoff_gray_01", "rocker_pill_io_gray_01",
        "rocker_pill_io_gray_02", "rocker_pill_off_gray_01", "rocker_pill_onoff_gray_01", "rocker_pill_onoff_gray_02",
        "rocker_pill_on_gray_01", "rocker_rockerplate_io_black_01"]),
    ("slide_switch", "slide switch", "滑动开关", "滑动开关", [
        "slide_square_off_gray_01", "slide_square_off_red_01", "slide_square_on_green_01", "slide_vertical_gray_01",
        "slide_pill_off_red_01", "slide_pill_on_green_01", "slide_pill_gray_01", "slide_pill_gray_02",
        "slide_pill_gray_03", "slide_pill_red_01", "slide_pill_green_01"]),
    ("joystick_switch", "joystick switch", "摇杆开关", "摇杆开关",
     ["joystick_metal_up_silver_01", "joystick_metal_down_silver_01"]),
    ("push_pull_button", "push-pull button", "推拉按钮", "推拉按钮", [
        "pushpull_metal_pull_silver_01", "pushpull_metal_pull_silver_02", "pushpull_metal_pull_silver_03",
        "pushpull_metal_press_silver_01"]),
    ("power_button", "power button", "电源按钮", "电源按钮", [
        "power_round_gray_01", "power_round_red_01", "power_round_green_01", "power_roundedsquare_white_01",
        "power_roundedsquare_red_01", "power_roundedsquare_black_01"]),
    ("command_button", "command button", "指令按钮", "指令按钮", [
        "cmd_round_off_gray_01", "cmd_round_off_red_01", "cmd_round_on_gray_01", "cmd_round_on_green_01",
        "cmd_round_blank_gray_01"]),
    ("dome_button", "dome button", "蘑菇按钮", "蘑菇头按钮", ["dome_chrome_" + d for d in DOMES]),
    ("indicator_led", "indicator lamp LED", "指示灯", "指示灯", [
        "led_halo_orange_01", "led_halo_gray_01", "led_halo_red_01", "led_halo_green_01", "led_halo_blue_01",
        "led_halo_yellow_01", "led_ring_orange_01"] + ["led_ball_" + b for b in BALLS]),
    ("andon_beacon", "andon beacon", "安灯塔灯", "安灯塔灯", [
        "beacon_tower_pink_01", "beacon_tower_red_01", "beacon_tower_green_01", "beacon_tower_blue_01",
        "beacon_tower_yellow_01"]),
    ("status_tag", "status tag", "状态标签", "状态标签", [
        "tag_fault_orange_01", "tag_fault_orange_02", "tag_normal_green_01", "tag_open_blue_01", "tag_open_blue_02",
        "tag_standby_white_01", "tag_standby_white_02", "tag_warn_pink_01", "tag_warn_pink_02"]),
    ("jog_button", "jog button", "点动按钮", "点动按钮", [
        "jog_single_up_rose_01", "jog_single_up_red_01", "jog_single_down_red_01", "jog_single_down_yellow_01",
        "jog_single_right_orange_01", "jog_single_right_charcoal_01", "jog_single_left_magenta_01",
        "jog_single_left_blue_01", "jog_double_up_offwhite_01", "jog_double_down_brown_01",
        "jog_double_right_gray_01", "jog_double_left_yellow_01"]),
]
PUSH_BUTTONS = {"command_button", "power_button", "dome_button", "push_pull_button", "jog_button"}

FAMILIES = {
    "skeuomorphic_plastic": ("Moulded plastic with soft highlights", "塑料质感，柔和高光"),
    "flat_modern": ("Flat shapes in solid colours", "扁平纯色造型"),
    "skeuomorphic_metal": ("Brushed metal hardware", "拉丝金属质感"),
    "skeuomorphic_glossy": ("Glossy cap with a bright reflection", "高光亮面按键帽"),
    "skeuomorphic_metal_chrome": ("Chrome bezel around a coloured cap", "镀铬边框配彩色按帽"),
    "skeuomorphic_led_glow": ("Lit LED with a soft glow", "带柔和光晕的发光 LED"),
    "flat_led_ring": ("Flat ring of light", "扁平光环"),
    "skeuomorphic_beacon": ("Stack-light tower with a lens", "带灯罩的塔灯"),
    "skeuomorphic_label": ("Printed status plate", "印刷状态标牌"),
}

FORM_FACTORS = {
    "square": ("方形", (96, 96)), "pill": ("胶囊形", (128, 64)), "rockerplate": ("船型面板", (96, 128)),
    "vertical": ("竖直", (64, 128)), "metal": ("金属", (96, 96)), "round": ("圆形", (96, 96)),
    "roundedsquare": ("圆角方形", (96, 96)), "chrome": ("镀铬", (96, 96)), "halo": ("光晕", (96, 96)),
    "ring": ("光环", (96, 96)), "ball": ("球形", (96, 96)), "tower": ("塔形", (64, 160)), "label": ("标签", (160, 64)),
    "single": ("单键", (96, 96)), "double": ("双键", (96, 160)),
}
STATES = {"io": "I/O", "onoff": "通/断", "off": "断开", "on": "接通", "up": "向上", "down": "向下", "pull": "拉出",
          "press": "按下", "blank": "空白", "fault": "故障", "normal": "正常", "open": "打开", "standby": "待机",
          "warn": "警告"}
DIRECTIONS = {"up": "上", "down": "下", "left": "左", "right": "右"}
SEMANTIC = {"neutral": ("neutral", "中性"), "ok": ("ok / run", "正常/运行"), "stop": ("stop", "停止"),
            "warn": ("warning", "警告"), "caution": ("caution", "注意"), "info": ("information", "信息"),
            "idle": ("idle", "空闲"), "alarm": ("alarm", "报警"), "custom": ("custom", "自定义")}
ACCENT = {"none": ("none", "无"), "run": ("run", "运行"), "stop": ("stop", "停止"), "command": ("command", "指令"),
          "power": ("power", "电源"), "warn": ("warning", "警告"), "status": ("status", "状态"),
          "andon": ("andon", "安灯"), "label": ("label", "标签"), "jog": ("jog", "点动"), "custom": ("custom", "自定义")}
SURFACE = {"dark": "深色背景", "neutral": "中性背景"}
THEMES = {"cnc_dark": ("CNC dark", "数控深色"), "power_dark": ("Power dark", "电力深色"),
          "scada_dark": ("SCADA dark", "SCADA 深色"), "machine_dark": ("Machine dark", "设备深色"),
          "factory_flat": ("Factory flat", "工厂扁平"), "chemical_hphmi": ("Chemical high-performance", "化工高性能"),
          "pharma_light": ("Pharma light", "制药浅色"), "water_light": ("Water light", "水务浅色")}
TYPE_WORDS = {
    "rocker_switch": (["rocker", "switch", "toggle"], ["船型", "开关"]),
    "slide_switch": (["slide", "switch", "toggle"], ["滑动", "开关"]),
    "joystick_switch": (["joystick", "switch", "lever"], ["摇杆", "开关"]),
    "push_pull_button": (["push-pull", "button", "mushroom"], ["推拉", "按钮"]),
    "power_button": (["power", "button"], ["电源", "按钮"]),
    "command_button": (["command", "button", "push"], ["指令", "按钮"]),
    "dome_button": (["dome", "button", "push"], ["蘑菇头", "按钮"]),
    "indicator_led": (["lamp", "led", "indicator", "light"], ["指示灯", "灯"]),
    "andon_beacon": (["andon", "beacon", "stack light"], ["安灯", "塔灯"]),
    "status_tag": (["status", "tag", "plate"], ["状态", "标签"]),
    "jog_button": (["jog", "button", "arrow"], ["点动", "按钮"]),
}


def parse_id(skin_id, skin_type):
    parts = skin_id.split("_")
    if skin_type == "status_tag":
        return "label", parts[1], None, parts[2]
    form = parts[1]
    rest = parts[2:-1]
    direction = state = None
    if skin_type == "jog_button":
        direction = rest[0]
        rest = rest[1:]
    elif rest and rest[0] in STATES:
        state = rest[0]
        rest = rest[1:]
    colour = rest[-1]
    return form, state, direction, colour


def semantic_of(skin_type, colour, state):
    if skin_type == "status_tag":
        return {"fault": "alarm", "normal": "ok", "open": "info", "standby": "idle", "warn": "warn"}[state]
    if colour == "green":
        return "ok"
    if colour in ("red", "redorange"):
        if skin_type in PUSH_BUTTONS:
            return "stop"
        return "alarm" if skin_type in ("indicator_led", "andon_beacon") else "custom"
    if colour in ("yellow", "paleyellow"):
        return "warn"
    if colour == "orange":
        return "caution"
    if colour in ("blue", "lightblue", "skyblue", "cyan", "navy"):
        return "info"
    if colour in ("gray", "white", "black", "silver", "charcoal", "offwhite"):
        return "idle" if skin_type == "indicator_led" else "neutral"
    return "custom"


def accent_of(skin_type, semantic):
    if skin_type in PUSH_BUTTONS:
        if semantic == "stop":
            return "stop"
        if semantic == "ok":
            return "run"
        return {"power_button": "power", "jog_button": "jog"}.get(skin_type, "command")
    return {"indicator_led": "status", "andon_beacon": "andon", "status_tag": "label"}.get(skin_type, "none")


def family_of(skin_type, form):
    if skin_type == "indicator_led":
        return "flat_led_ring" if form == "ring" else "skeuomorphic_led_glow"
    return {"rocker_switch": "skeuomorphic_plastic", "slide_switch": "flat_modern",
            "joystick_switch": "skeuomorphic_metal", "push_pull_button": "skeuomorphic_metal",
            "power_button": "skeuomorphic_glossy", "command_button": "skeuomorphic_plastic",
            "dome_button": "skeuomorphic_metal_chrome", "andon_beacon": "skeuomorphic_beacon",
            "status_tag": "skeuomorphic_label", "jog_button": "flat_modern"}[skin_type]


def themes_of(skin_type, family):
    compatible = ["scada_dark"]
    if family in ("skeuomorphic_metal", "skeuomorphic_metal_chrome", "skeuomorphic_led_glow", "flat_led_ring"):
        compatible += ["cnc_dark", "machine_dark", "power_dark"]
    elif family in ("skeuomorphic_plastic", "skeuomorphic_glossy"):
        compatible += ["machine_dark", "pharma_light", "water_light"]
    elif skin_type == "jog_button":
        compatible += ["factory_flat", "machine_dark", "water_light"]
    else:
        compatible += ["chemical_hphmi", "pharma_light", "water_light"]
    incompatible = ["chemical_hphmi"] if family in ("skeuomorphic_glossy", "skeuomorphic_metal_chrome") else []
    return compatible, incompatible


def theme_refs(ids, zh):
    return [{"id": t, "label": THEMES[t][1 if zh else 0]} for t in ids]


def skin_records():
    records = []
    for ordinal, (skin_type, group_en, group_zh, type_zh, ids) in enumerate(TYPES, start=1):
        for skin_id in ids:
            form, state, direction, colour = parse_id(skin_id, skin_type)
            semantic = semantic_of(skin_type, colour, state)
            records.append({
                "id": skin_id, "type": skin_type, "ordinal": ordinal, "group": (group_en, group_zh),
                "typeLabel": type_zh, "form": form, "state": state, "direction": direction, "colour": colour,
                "semantic": semantic, "accent": accent_of(skin_type, semantic), "family": family_of(skin_type, form),
                "surface": "dark" if form in ("chrome", "metal", "halo", "ball", "ring", "tower") else "neutral",
            })
    assert len(records) == 118, len(records)
    return records


def describe(rec, zh):
    colour = COLOURS[rec["colour"]]
    name = colour[2] if zh else colour[1]
    group = rec["group"][1] if zh else rec["group"][0]
    form = FORM_FACTORS[rec["form"]][0] if zh else rec["form"]
    serial = rec["id"][-2:]
    if zh:
        label = f"{name}{form}{group} {serial}"
        extra = ""
        if rec["state"]:
            extra += f"，状态「{STATES[rec['state']]}」"
        if rec["direction"]:
            extra += f"，方向「{DIRECTIONS[rec['direction']]}」"
        return label, f"{name}{form}{group}位图皮肤{extra}。导入后设置为元件的 imageOff/imageOn。"
    label = f"{name.capitalize()} {form} {group} {serial}"
    extra = ""
    if rec["state"]:
        extra += f", state '{rec['state']}'"
    if rec["direction"]:
        extra += f", pointing {rec['direction']}"
    return label, f"Bitmap skin of a {name} {form} {group}{extra}. Import it and use it as imageOff/imageOn."


def skin_object(rec, zh):
    hexcode, colour_en, colour_zh = COLOURS[rec["colour"]]
    primary_name = "red" if rec["colour"] == "redorange" and rec["type"] in PUSH_BUTTONS else rec["colour"]
    label, description = describe(rec, zh)
    width, height = FORM_FACTORS[rec["form"]][1]
    compatible, incompatible = themes_of(rec["type"], rec["family"])
    words_en, words_zh = TYPE_WORDS[rec["type"]]
    if zh:
        tags = words_zh + [colour_zh]
        if rec["state"]:
            tags.append(STATES[rec["state"]])
        if rec["direction"]:
            tags.append(DIRECTIONS[rec["direction"]])
        tags.append(SEMANTIC[rec["semantic"]][1])
    else:
        tags = words_en + [colour_en]
        if rec["state"]:
            tags.append(rec["state"])
        if rec["direction"]:
            tags.append(rec["direction"])
        tags.append(SEMANTIC[rec["semantic"]][0])
    obj = {"id": rec["id"], "file": rec["id"] + ".png",
           "category": "%02d-%s" % (rec["ordinal"], rec["group"][1] if zh else rec["group"][0]),
           "type": rec["type"]}
    if zh:
        obj["typeLabel"] = rec["typeLabel"]
    obj["label"] = label
    obj["description"] = description
    obj["styleFamily"] = rec["family"]
    obj["styleFamilyLabel"] = FAMILIES[rec["family"]][1 if zh else 0]
    obj["formFactor"] = rec["form"]
    if zh:
        obj["formFactorLabel"] = FORM_FACTORS[rec["form"]][0]
    obj["state"] = rec["state"]
    if zh and rec["state"]:
        obj["stateLabel"] = STATES[rec["state"]]
    obj["direction"] = rec["direction"]
    if zh and rec["direction"]:
        obj["directionLabel"] = DIRECTIONS[rec["direction"]]
    obj["primaryColor"] = {"name": primary_name, "label": colour_zh if zh else colour_en, "hex": hexcode}
    obj["semanticColor"] = rec["semantic"]
    obj["semanticColorLabel"] = SEMANTIC[rec["semantic"]][1 if zh else 0]
    obj["accentRole"] = rec["accent"]
    obj["accentRoleLabel"] = ACCENT[rec["accent"]][1 if zh else 0]
    obj["surfaceBias"] = rec["surface"]
    if zh:
        obj["surfaceBiasLabel"] = SURFACE[rec["surface"]]
    obj["size"] = {"width": width, "height": height}
    obj["hasAlpha"] = True
    obj["compatibleThemes"] = theme_refs(compatible, zh)
    obj["incompatibleThemes"] = theme_refs(incompatible, zh)
    obj["resource"] = ":/hmi/gallery/controls/" + rec["id"] + ".png"
    obj["projectRel"] = "resources/skins/" + rec["id"] + ".png"
    obj["tags"] = tags
    return obj


def skin_catalogue(records, zh):
    return {"schemaVersion": "1.0", "locale": "zh" if zh else "en",
            "purpose": "内置控件皮肤目录：供 AI 助手与皮肤库按角色、风格和主题选择位图皮肤。" if zh else
            "Built-in control skins: bitmap skins the AI assistant and the skin gallery pick by role, style and theme.",
            "generatedAt": "2026-12-19", "totalComponents": len(records),
            "components": [skin_object(r, zh) for r in records]}


# --- PNG drawing ----------------------------------------------------------------
def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def shade(rgb, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in rgb)


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        raw.extend(pixels[y * width * 4:(y + 1) * width * 4])

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def draw_skin(rec):
    width, height = FORM_FACTORS[rec["form"]][1]
    base = hex_rgb(COLOURS[rec["colour"]][0])
    pixels = bytearray(width * height * 4)
    round_shape = rec["form"] in ("round", "chrome", "halo", "ring", "ball", "metal")
    cx, cy = (width - 1) / 2, (height - 1) / 2
    radius = min(width, height) / 2 - 2
    corner = min(width, height) * 0.25
    for y in range(height):
        for x in range(width):
            if round_shape:
                d = math.hypot(x - cx, y - cy)
                inside = radius - d
            else:
                dx = max(abs(x - cx) - (width / 2 - 2 - corner), 0)
                dy = max(abs(y - cy) - (height / 2 - 2 - corner), 0)
                inside = corner - math.hypot(dx, dy)
            if inside <= -1:
                continue
            alpha = 255 if inside >= 0 else int(255 * (1 + inside))
            light = 1.25 - 0.5 * (y / height)
            colour = shade(base, light)
            if rec["form"] in ("chrome", "halo", "ring") and inside < radius * 0.22:
                colour = shade((200, 204, 210), light) if rec["form"] == "chrome" else shade(base, 0.6)
            i = (y * width + x) * 4
            pixels[i:i + 4] = bytes(colour) + bytes([alpha])
    return width, height, pixels


# --- industry looks -------------------------------------------------------------
ARCHETYPES = {
    "dark": {
        "en": ("Dark control room", "Long shifts in dim rooms where alarms must stand out.",
               "Calm dark surfaces, bright values, colour only for state."),
        "zh": ("深色控制室", "适合昏暗环境下长时间值守、报警必须醒目的场合。", "沉稳的深色底面，数值明亮，颜色只用于表示状态。"),
        "colors": {"surface": "#12161C", "panel": "#1C232C", "primary": "#2F80ED", "text": "#E6EDF3", "muted": "#8B98A5"},
        "tokens": {"surface": "#12161C", "panel": "#1C232C", "control": "#27313D", "text": "#E6EDF3",
                   "textMuted": "#8B98A5", "primary": "#2F80ED", "warning": "#F2C94C", "danger": "#EB5757",
                   "border": "#33404D"},
        "themes": ["scada_dark", "machine_dark"], "families": ["flat_modern", "skeuomorphic_plastic"],
    },
    "flat": {
        "en": ("Bright flat panel", "Small machines run by operators standing at the panel in daylight.",
               "Clean light surfaces, large touch targets, clear grouping."),
        "zh": ("明亮扁平面板", "适合操作员站在设备旁、在日光下操作的小型机器。", "简洁的浅色底面，大尺寸触控目标，分组清晰。"),
        "colors": {"surface": "#F4F6F8", "panel": "#FFFFFF", "primary": "#1565C0", "text": "#1F2933", "muted": "#6B7785"},
        "tokens": {"surface": "#F4F6F8", "panel": "#FFFFFF", "control": "#E3E8EE", "text": "#1F2933",
                   "textMuted": "#6B7785", "primary": "#1565C0", "warning": "#F9A825", "danger": "#C62828",
                   "border": "#CBD2D9"},
        "themes": ["factory_flat", "water_light"], "families": ["flat_modern"],
    },
    "clean": {
        "en": ("Clean light", "Hygienic or precise work where readability matters more than density.",
               "Soft white surfaces, restrained accents, generous spacing."),
        "zh": ("洁净浅色", "适合卫生要求高或精密的作业，可读性比信息密度更重要。", "柔和的白色底面，克制的强调色，间距宽松。"),
        "colors": {"surface": "#F7FAFC", "panel": "#FFFFFF", "primary": "#00897B", "text": "#22313F", "muted": "#718096"},
        "tokens": {"surface": "#F7FAFC", "panel": "#FFFFFF", "control": "#E6EEF2", "text": "#22313F",
                   "textMuted": "#718096", "primary": "#00897B", "warning": "#F6AD55", "danger": "#E53E3E",
                   "border": "#D2DCE3"},
        "themes": ["pharma_light", "factory_flat", "water_light"], "families": ["flat_modern"],
    },
    "cnc": {
        "en": ("Machine tool dark", "Machine tools where axes, spindle and program state are watched at once.",
               "Graphite surfaces with amber and cyan readouts."),
        "zh": ("机床深色", "适合需要同时关注坐标轴、主轴和程序状态的机床。", "石墨色底面，琥珀色与青色读数。"),
        "colors": {"surface": "#15171A", "panel": "#202328", "primary": "#00B8D9", "text": "#ECEFF1", "muted": "#90A4AE"},
        "tokens": {"surface": "#15171A", "panel": "#202328", "control": "#2B3036", "text": "#ECEFF1",
                   "textMuted": "#90A4AE", "primary": "#00B8D9", "warning": "#FFB300", "danger": "#FF5252",
                   "border": "#3A4048"},
        "themes": ["cnc_dark", "machine_dark"], "families": ["flat_modern", "skeuomorphic_plastic"],
    },
}
LAYOUT = {
    "en": ["header [0,0,100,10] title, mode and clock", "main [0,10,70,80] process picture and key values",
           "side [70,10,30,80] commands and alarms", "footer [0,90,100,10] navigation"],
    "zh": ["标题栏 [0,0,100,10] 标题、模式和时钟", "主区 [0,10,70,80] 工艺画面和关键数值",
           "侧栏 [70,10,30,80] 操作命令和报警", "底栏 [0,90,100,10] 导航"],
}
TYPE_SIZES = {"value": 28, "label": 16, "title": 22}
CONTROLS = {
    "en": ["Start and stop buttons at least 44 px high, stop always red", "Values right-aligned with their units",
           "Alarms in a banner that stays visible on every screen"],
    "zh": ["启动和停止按钮高度至少 44 px，停止始终为红色", "数值右对齐并带单位", "报警横幅在每个画面都保持可见"],
}
FORBID = {
    "en": ["Colours with alpha (8-digit hex)", "Decorative gradients behind values", "More than three accent colours"],
    "zh": ["带透明度的颜色（8 位十六进制）", "数值背后的装饰性渐变", "超过三种强调色"],
}
CONVENTIONS = {
    "en": {"color": "Colours are 6-digit hex #RRGGBB only; 8-digit forms with alpha are forbidden.",
           "region": "Regions are screen percentages [x, y, w, h].", "size": "Sizes are in px.",
           "font": "Font family \"Microsoft YaHei\".",
           "touch": "Buttons at least 44 px high, corner radius at least 10 px."},
    "zh": {"color": "颜色只用 6 位十六进制 #RRGGBB；禁止带透明度的 8 位形式。", "region": "区域为屏幕百分比 [x, y, w, h]。",
           "size": "尺寸单位为 px。", "font": "字体为 \"Microsoft YaHei\"。", "touch": "按钮高度至少 44 px，圆角至少 10 px。"},
}
# id, EN industry, ZH industry, styles: (archetype, themeHint override, two families?)
INDUSTRIES = [
    ("plc_compact_unit", "Compact PLC HMI / pump and valve machines", "小型 PLC 人机界面 / 泵阀设备", ["flat", "flat"]),
    ("packaging_converting", "Packaging / film / paper converting", "包装 / 薄膜 / 纸品加工", ["dark", "flat"]),
    ("agriculture_irrigation", "Agriculture irrigation / greenhouse", "农业灌溉 / 温室大棚", ["dark"]),
    ("conference_control", "Auditorium / conference-room control", "礼堂 / 会议室控制", ["dark"]),
    ("medical_lab", "Medical lab automation", "医学实验室自动化", ["clean"]),
    ("medical_beauty", "Med-aesthetic / home medical devices", "医美 / 家用医疗设备", ["dark"]),
    ("cnc_machining", "CNC machining", "数控加工", ["cnc", "dark", "flat"]),
    ("testing_instrument", "Test instruments / leak detection", "测试仪器 / 检漏", ["dark"]),
    ("water_gate", "Water gates / utility monitoring", "水闸 / 公用设施监控", ["dark"]),
    ("injection_molding", "Injection molding", "注塑成型", ["clean"]),
    ("textile_sizing", "Textile / sizing equipment", "纺织 / 浆纱设备", ["flat"]),
    ("heavy_drive_params", "Heavy-drive / thickener parameters", "重载传动 / 浓密机参数", ["dark"]),
    ("environment_hvac", "Environmental control / clean HVAC", "环境控制 / 洁净空调", ["clean"]),
    ("rail_transit_psd", "Rail transit / platform-door monitoring", "轨道交通 / 站台门监控", ["clean"]),
    ("building_iot", "Building / plant-room IoT control", "楼宇 / 机房物联网控制", ["dark"]),
    ("vehicle_hmi", "In-vehicle cluster / center display", "车载仪表 / 中控显示", ["dark"]),
]


def style_object(industry, archetype, zh, variant):
    arch = ARCHETYPES[archetype]
    lang = "zh" if zh else "en"
    name, when, mood = arch[lang]
    themes = list(arch["themes"])
    if industry[0] == "vehicle_hmi":
        themes = ["machine_dark", "scada_dark"]
    families = arch["families"] if variant % 2 == 0 or archetype != "dark" else ["flat_modern"]
    return {"name": name, "whenToUse": when, "mood": mood, "colors": dict(arch["colors"]),
            "layout": list(LAYOUT[lang]), "type": dict(TYPE_SIZES), "controls": list(CONTROLS[lang]),
            "forbid": list(FORBID[lang]), "themeHint": themes, "skinStyleFamily": list(families),
            "themeTokens": dict(arch["tokens"])}


def look_pack(zh):
    industries = []
    for industry in INDUSTRIES:
        styles = [style_object(industry, archetype, zh, i) for i, archetype in enumerate(industry[3])]
        industries.append({"id": industry[0], "industry": industry[2] if zh else industry[1],
                           "templates": [industry[0] + "_%d.png" % (i + 1) for i in range(len(styles))],
                           "styles": styles})
    return {"version": "1.0", "locale": "zh" if zh else "en",
            "purpose": "按行业给出生成 HMI 画面的设计指引。" if zh else "Design guidance for generating HMI screens per industry.",
            "conventions": CONVENTIONS["zh" if zh else "en"], "industries": industries}


def dump(path, data):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    looks = os.path.join(ROOT, "looks")
    controls = os.path.join(ROOT, "gallery", "controls")
    os.makedirs(looks, exist_ok=True)
    os.makedirs(controls, exist_ok=True)
    dump(os.path.join(looks, "industries.en.json"), look_pack(False))
    dump(os.path.join(looks, "industries.zh.json"), look_pack(True))
    records = skin_records()
    dump(os.path.join(controls, "catalog.en.json"), skin_catalogue(records, False))
    dump(os.path.join(controls, "catalog.zh.json"), skin_catalogue(records, True))
    for rec in records:
        write_png(os.path.join(controls, rec["id"] + ".png"), *draw_skin(rec))
    return 0


if __name__ == "__main__":
    sys.exit(main())
