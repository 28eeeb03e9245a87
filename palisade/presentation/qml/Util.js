.pragma library

// Payload readers shared by the widgets: missing keys fall back to the
// widget's default, and a value that is no number shows an empty text.

function truthy(v) { return v === true || v === 1 || v === "true" || v === "1" }

// Input is refused only by an explicit false.
function inputEnabled(m) { return !m || (m.enable !== false && m.enable !== "false") }

function num(v, fallback) {
    if (v === undefined || v === null || v === "")
        return fallback
    var n = Number(v)
    return isNaN(n) ? fallback : n
}

function color(v, fallback) { return v !== undefined && v !== null && String(v) !== "" ? String(v) : fallback }

function text(v, fallback) { return v !== undefined && v !== null ? String(v) : fallback }

// An align as the pack spells it, in any letter case: "left", "center" or "right" (or anything else).
function align(v) { return v !== undefined && v !== null ? String(v).trim().toLowerCase() : "" }

function valueText(v, decimals, unit) {
    if (v === undefined || v === null || v === "" || typeof v === "boolean")
        return ""
    var n = Number(v)
    if (isNaN(n))
        return ""
    var s = n.toFixed(Math.max(0, Math.min(20, Math.round(decimals))))
    return unit ? s + " " + unit : s
}

function ratio(v, lo, hi) {
    var n = Number(v)
    if (!(hi > lo) || isNaN(n))
        return 0
    return Math.max(0, Math.min(1, (n - lo) / (hi - lo)))
}

function list(v) { return v && v.length !== undefined && typeof v !== "string" ? v : [] }
