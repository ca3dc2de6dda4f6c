"""Shapes shared by the level-writing scripts (make-extra-levels, make-late-levels,
make-more-levels): scene objects, components, texts in eight languages, and the files a
level is made of."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
LANGS = ["中文", "English", "葡语", "西语", "法语", "日语", "韩语", "德语"]
INK, MUTED, PRIMARY, SECONDARY, ACCENT, SUCCESS, WRONG, CREAM = (
    "#2B2B2B", "#7A6E62", "#FF8A3D", "#2EC4B6", "#FFD23F", "#3BB273", "#E84855", "#FFF6E5")
BLUE = "#3D7BFF"


def mlt(*t):
    assert len(t) == 8, t
    return dict(zip(LANGS, t))


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {"anchorMin": list(amin), "anchorMax": list(amax or amin), "pivot": list(pivot), "position": list(pos), "size": list(size)}


def c(t, **f):
    return {"type": t, "fields": f} if f else {"type": t}


def ref(p):
    return {"ref": p}


def obj(name, r, comps=None, children=None, active=True):
    o = {"name": name, "rect": r}
    if not active:
        o["active"] = False
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def img(color, radius=0, shadow=False, raycast=False, sprite=None):
    f = {"Color": color, "RaycastTarget": raycast}
    if radius:
        f["CornerRadius"] = radius
    if shadow:
        f["ShadowColor"] = "#00000026"
        f["ShadowOffset"] = [0, -6]
    if sprite:
        f["Sprite"] = sprite
    return c("Image", **f)


def shape(kind, color, points=None):
    f = {"Shape": kind, "Color": color, "RaycastTarget": False}
    if points:
        f["Points"] = points
    return c("UIShape", **f)


def label(words, size=36, color=INK, bold=True):
    f = {"Text": words["中文"], "FontSize": size, "Color": color, "Alignment": "MiddleCenter", "RaycastTarget": False}
    if bold:
        f["FontStyle"] = "Bold"
    return [c("Text", **f), c("MLT_TextApplier", MLT=words)]


def pop(delay=0.0, size=0.2):
    f = {"animationType": "Scale", "endValue": [size, size, 1], "duration": 0.3, "ease": "OutBack", "loops": 1, "loopType": "Yoyo", "isFrom": True}
    if delay:
        f["delay"] = delay
    return c("TweenAnimation", **f)


def bob(dy=6, duration=1.2, delay=0.0):
    f = {"animationType": "LocalMove", "endValue": [0, dy, 0], "duration": duration, "ease": "InOutSine", "loops": -1, "loopType": "Yoyo", "isRelative": True}
    if delay:
        f["delay"] = delay
    return c("TweenAnimation", **f)


def wobble(target):
    return [c("DoLocalMoveAction", transTarget=ref(target), fDuration=0.08, vecTo=[14, 0, 0], isRelative=True, rebound=True)]


def card(name, pos, size, children, comps, delay=0.1, color="#FFFFFF"):
    return obj(name, rect(pos, size), [img(color, 28, shadow=True, raycast=True), c("Button"), c("TouchFeedback")] + comps + [pop(delay)], children)


def node(name, comps, pos=(0, 0)):
    return obj(name, rect(pos, (10, 10)), [c("NodeController")] + comps)


def level_root(name, question, children, back=None):
    """`back` children are drawn under the question (a sky that changes)."""
    kids = [obj("Background", rect((0, 0), (0, 0), (0, 0), (1, 1)), [img(CREAM)])] + (back or []) + [
            obj("Question", rect((0, -150), (-96, 130), (0, 1), (1, 1), (0.5, 1)), label(question, 40) + [pop(0, 0.7)])] + children
    return {"name": name, "children": [
        {"name": "Camera", "components": [c("Camera", OrthographicSize=6.4, BackgroundColor=CREAM)]},
        obj("Canvas", rect((0, 0), (0, 0), (0, 0), (1, 1)), [c("Canvas"), c("CanvasScaler", ReferenceResolution=[720, 1280], Match=0.5)], kids)]}


def finish(pos_target):
    return c("LevelFinishAction", IsClear=True, PosTr=ref(pos_target))


WRONG_AT = c("LevelFinishAtClickAction", IsClear=False)


def caption(name, pos, words, size=28, width=300):
    """A small line that pops in when a wrong move shows it."""
    return obj(name, rect(pos, (width, 50)), label(words, size, MUTED, False) + [pop(0, 0.3)], active=False)


def wrong_node(name, target, show=None):
    acts = [c("ActivationAction", ActivateGos=[ref(show)])] if show else []
    return node(name, acts + wobble(target) + [WRONG_AT])


def write_json(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


def write_scripts(key, solution, wrong):
    """The solution and wrong-move scripts; a recorded "stateHash" stays while the steps do not change."""
    sol_path = os.path.join(ROOT, "levels", key + ".solution.json")
    sol = {"format": "pelomir-input/1", "template": f"templates/levels/{key}", "steps": solution}
    if os.path.exists(sol_path):
        old = json.load(open(sol_path, encoding="utf-8"))
        if "stateHash" in old and old.get("steps") == solution:
            sol["stateHash"] = old["stateHash"]
    write_json(sol_path, sol)
    write_json(os.path.join(ROOT, "levels", key + ".wrong.json"), {"format": "pelomir-input/1", "template": f"templates/levels/{key}", "steps": wrong})


def write_level(number, root, solution, wrong, iq, mechanic, title, tip, subtip, clear, question, trick, wrong_idea, blocks):
    """All five files of main-line level `number`."""
    key = f"level_{number:03d}"
    write_json(os.path.join(ROOT, "templates/levels", key + ".json"), {"format": "pelomir-template/1", "root": root})
    write_json(os.path.join(ROOT, "levels", key + ".json"), {"format": "pelomir-asset/1", "type": "LevelInfo", "fields": {
        "GameAssetsRefernces": [f"templates/levels/{key}"], "AdditionUiAssetsReferences": [], "ReplaceOriginalUi": False,
        "InGameDescription": title, "TipMessage": tip, "SubTipMessage": subtip, "LevelClearMessage": clear,
        "HasElement": False, "IQ": iq}})
    write_scripts(key, solution, wrong)
    list_in_catalogue(key)
    with open(os.path.join(ROOT, "levels", key + ".notes.md"), "w", encoding="utf-8") as f:
        f.write(f"# {key} {title['中文']}\n\nMechanic: {mechanic}\n\n"
                f"- **Question:** {question}\n- **Trick:** {trick}\n- **Expected first wrong idea:** {wrong_idea}\n"
                f"- **Hint:** {tip['中文']} / {subtip['中文']}\n- **Blocks:** {blocks}\n")


def list_in_catalogue(key):
    """Adds levels/<key> to GameSetting's main line at its number's place (once)."""
    path = os.path.join(ROOT, "GameSetting.json")
    lines = open(path, encoding="utf-8").read().split("\n")
    entry = f'      {{ "asset": "levels/{key}" }},'
    if any(f'"levels/{key}"' in l for l in lines):
        return
    at = next(i for i, l in enumerate(lines) if '"LevelInfos"' in l) + 1
    while '"levels/level_' in lines[at] and lines[at].split('level_')[1][:3] < key[-3:]:
        at += 1
    lines.insert(at, entry)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
