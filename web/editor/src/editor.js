// The web editor page. It edits one stored rich text in the client's dialect and talks to its host
// only through the relay's `window.zidurezPost` (one message at a time, numbered from 1; the number
// moves on only when the host accepted the message) and the functions it defines on `window`.
import { Editor, Extension, Node, getChangedRanges, mergeAttributes } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';
import { TableKit } from '@tiptap/extension-table';
import TaskList from '@tiptap/extension-task-list';
import TaskItem from '@tiptap/extension-task-item';
import Mention from '@tiptap/extension-mention';
import Link from '@tiptap/extension-link';
import { TextStyle, Color } from '@tiptap/extension-text-style';
import Placeholder from '@tiptap/extension-placeholder';
import Suggestion from '@tiptap/suggestion';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { AddMarkStep } from '@tiptap/pm/transform';
import './editor.css';

const MAX_HTML = 1000000;
const STATES = ['pending', 'in_progress', 'completed', 'cancelled'];
const MENTION_KINDS = ['task', 'document', 'group', 'sprint'];
// The ids records carry (server ids and temporary "tmp_" ids); anything else never leaves the page.
const RECORD_ID = /^[A-Za-z0-9_-]{1,128}$/;
const isRecordId = (id) => typeof id === 'string' && RECORD_ID.test(id);
const LINK_REL = 'noopener noreferrer nofollow';
// The addresses a stored link may have: content holding any other opens read-only wherever the
// web editor is used, so the page never keeps one, whichever way it came in.
const KEPT_LINK = /^(https?:|mailto:|#)/i;
const isKeptLink = (href) => typeof href === 'string' && KEPT_LINK.test(href);
// The longest address the page asks the host about.
const MAX_LINK = 65536;

let host = null; // { session, revision, resourceId, epoch }
let editor = null;
let editable = false;
let locale = 'es';
let projection = {};
let sequence = 0;
const outbox = [];
let sending = false;
let changeTimer = null;
let dirty = false;
let flushWaiters = [];

const t = (en, es) => (locale === 'en' ? en : es);

// ---- messages --------------------------------------------------------------------------------------

function post(message) {
  outbox.push(message);
  pump();
}

async function pump() {
  if (sending || !host || typeof window.zidurezPost !== 'function') return;
  const next = outbox[0];
  if (!next) {
    settleFlush();
    return;
  }
  sending = true;
  const envelope = Object.assign({
    version: 1,
    session: host.session,
    revision: host.revision,
    resourceId: host.resourceId,
    epoch: host.epoch,
    sequence: sequence + 1,
  }, next);
  let accepted = false;
  try {
    const reply = await window.zidurezPost(envelope);
    accepted = !!(reply && reply.accepted === true);
  } catch (_) {
    accepted = false;
  }
  sending = false;
  if (accepted) sequence += 1;
  // A refused message is not sent again: the host would refuse it again. Its number is reused.
  outbox.shift();
  pump();
}

function settleFlush() {
  if (outbox.length || sending || changeTimer) return;
  const waiters = flushWaiters;
  flushWaiters = [];
  waiters.forEach((resolve) => resolve(true));
}

function setDirty(value) {
  if (dirty === value) return;
  dirty = value;
  post({ type: 'dirty', dirty: value });
}

function sendChange() {
  changeTimer = null;
  if (!editor || !editable) return;
  const html = editor.getHTML();
  if (html.length > MAX_HTML) return;
  post({ type: 'change', html });
  setDirty(false);
}

// ---- dialect ----------------------------------------------------------------------------------------

const Indent = Extension.create({
  name: 'indent',
  addGlobalAttributes() {
    return [{
      types: ['paragraph', 'heading', 'blockquote', 'codeBlock', 'horizontalRule', 'bulletList', 'orderedList',
        'listItem', 'taskList', 'taskItem', 'table'],
      attributes: {
        indent: {
          default: 0,
          parseHTML: (el) => {
            const value = parseInt(el.getAttribute('data-indent') || '0', 10);
            return Number.isFinite(value) ? Math.max(0, Math.min(5, value)) : 0;
          },
          renderHTML: (attrs) => (attrs.indent > 0 ? { 'data-indent': String(attrs.indent) } : {}),
        },
      },
    }];
  },
  addCommands() {
    const shift = (delta) => ({ state, tr, dispatch }) => {
      const { $from } = state.selection;
      for (let depth = $from.depth; depth > 0; depth -= 1) {
        const node = $from.node(depth);
        if ('indent' in node.type.attrs) {
          const indent = Math.max(0, Math.min(5, (node.attrs.indent || 0) + delta));
          if (dispatch) tr.setNodeMarkup($from.before(depth), undefined, Object.assign({}, node.attrs, { indent }));
          return true;
        }
      }
      return false;
    };
    return { indent: () => shift(1), outdent: () => shift(-1) };
  },
  // Tab and Shift+Tab belong to the text while it is edited: a list item nests or comes out and a
  // table cell moves on first (their own keys run before these), anything else indents or outdents
  // its block, and the keys never move the focus out of the page.
  priority: 1,
  addKeyboardShortcuts() {
    const inListItem = () => this.editor.isActive('listItem') || this.editor.isActive('taskItem');
    const key = (delta) => () => {
      if (!this.editor.isEditable) return false;
      if (!inListItem()) this.editor.commands[delta > 0 ? 'indent' : 'outdent']();
      return true;
    };
    return { Tab: key(1), 'Shift-Tab': key(-1) };
  },
});

// A checklist item's stored state is its `data-state`; the checkbox only flips `checked`. The two are
// read as one (the state wins, as the stored text is read everywhere else) and a flipped checkbox
// moves the state with it, so a tick is what gets saved.
const storedState = (el) => {
  const state = el.getAttribute('data-state');
  if (STATES.includes(state)) return state;
  const checked = el.getAttribute('data-checked');
  return checked === 'true' || checked === '' ? 'completed' : 'pending';
};

const StatefulTaskItem = TaskItem.extend({
  addAttributes() {
    const parent = this.parent?.() || {};
    return Object.assign({}, parent, {
      checked: Object.assign({}, parent.checked, {
        parseHTML: (el) => storedState(el) === 'completed',
      }),
      state: {
        default: 'pending',
        parseHTML: storedState,
        renderHTML: (attrs) => ({ 'data-state': attrs.state }),
      },
    });
  },
  addProseMirrorPlugins() {
    const name = this.name;
    return [new Plugin({
      key: new PluginKey('taskItemState'),
      appendTransaction: (transactions, _old, state) => {
        if (!transactions.some((tr) => tr.docChanged)) return null;
        let tr = null;
        state.doc.descendants((node, pos) => {
          if (node.type.name !== name) return;
          const done = node.attrs.state === 'completed';
          if (done === !!node.attrs.checked) return;
          tr = tr || state.tr;
          tr.setNodeMarkup(pos, undefined, Object.assign({}, node.attrs,
            { state: node.attrs.checked ? 'completed' : 'pending' }));
        });
        return tr;
      },
    })];
  },
});

// The classes the page dresses its own chrome and editing surface in. Stored text may not wear
// them: it would look like the page's toolbar or menus, or be taken for them.
const isChromeClass = (name) => /^(z-|ProseMirror($|-))/.test(name) ||
  ['tiptap', 'on', 'dark', 'is-empty', 'is-editor-empty', 'selectedCell', 'tableWrapper', 'column-resize-handle',
    'resize-cursor'].includes(name);
const storedClass = (value) => {
  const kept = String(value || '').split(/[\t\n\f\r ]+/).filter((name) => name && !isChromeClass(name));
  return kept.length ? kept.join(' ') : null;
};

// Links open in a new browsing context of their own that cannot reach back to the page or tell it
// where the reader came from: whatever target or rel a stored link carried, it is written as this.
const SafeLink = Link.extend({
  // A web address pasted over a selection links it only with an address the page keeps; any other
  // is pasted as text.
  addOptions() {
    const parent = this.parent?.() || {};
    const linkable = parent.shouldAutoLink || (() => true);
    const schemed = /^[a-z][a-z0-9+.-]*:/i;
    return Object.assign({}, parent, { shouldAutoLink: (url) => (!schemed.test(url) || isKeptLink(url)) && linkable(url) });
  },
  addAttributes() {
    return Object.assign({}, this.parent?.(), {
      target: { default: '_blank', parseHTML: () => '_blank', renderHTML: () => ({ target: '_blank' }) },
      rel: { default: LINK_REL, parseHTML: () => LINK_REL, renderHTML: () => ({ rel: LINK_REL }) },
      class: {
        default: null,
        parseHTML: (el) => storedClass(el.getAttribute('class')),
        renderHTML: (attrs) => (attrs.class ? { class: attrs.class } : {}),
      },
    });
  },
  // Ctrl+K asks the host for the address, in the dialog the native editor uses.
  addKeyboardShortcuts() {
    return { 'Mod-k': () => askLink() };
  },
  // Reading refuses other addresses already (at load as in a paste, see `isAllowedUri`); this takes
  // the mark off whatever other road left one: a web address pasted over a selection, a command.
  addProseMirrorPlugins() {
    const linkType = this.type;
    const refused = (mark) => mark.type === linkType && !isKeptLink(mark.attrs.href);
    const carriesRefused = (step) => {
      if (step instanceof AddMarkStep) return refused(step.mark);
      let found = false;
      if (step.slice) step.slice.content.descendants((node) => {
        if (found) return false;
        if (node.marks.some(refused)) found = true;
        return !found;
      });
      return found;
    };
    return [...(this.parent?.() || []), new Plugin({
      key: new PluginKey('keptLinks'),
      appendTransaction: (transactions, _old, state) => {
        if (!transactions.some((tr) => tr.docChanged && tr.steps.some(carriesRefused))) return null;
        let tr = null;
        state.doc.descendants((node, pos) => {
          for (const mark of node.marks) {
            if (!refused(mark)) continue;
            tr = tr || state.tr;
            tr.removeMark(pos, pos + node.nodeSize, mark);
          }
        });
        return tr;
      },
    })];
  },
});

// The link under the caret or the selection, when it has an address the host may be told.
function currentLink() {
  if (!editor.isActive('link')) return null;
  const href = editor.getAttributes('link').href;
  return typeof href === 'string' && href.length <= MAX_LINK ? href : null;
}

function askLink() {
  if (!editor || !editable) return false;
  post({ type: 'askLink', href: currentLink() });
  return true;
}

// The host's answer: an empty address takes the link off the selection or the whole link under the
// caret; another sets it on the selection (or that link), or comes in as linked text at a caret
// outside any link. An address the page may not keep changes nothing.
function applyLink(href) {
  if (!editor || !editable || typeof href !== 'string') return false;
  const text = href.trim();
  // A mark changes no position: the selection stays as it was, not the whole link it reached.
  const { from, to, empty } = editor.state.selection;
  const chain = editor.chain().focus();
  if (!text) return chain.extendMarkRange('link').unsetLink().setTextSelection({ from, to }).run();
  if (!isKeptLink(text)) return false;
  if (empty && !editor.isActive('link'))
    return chain.insertContent({ type: 'text', text, marks: [{ type: 'link', attrs: { href: text } }] }).run();
  return chain.extendMarkRange('link').setLink({ href: text }).setTextSelection({ from, to }).run();
}

const MENTION_GLYPHS = { group: '\u{1F4C1}', sprint: '\u26A1', document: '\u{1F4C4}' };
const TASK_GLYPHS = { in_progress: '\u25D0', completed: '\u25CF' };

// Mention chips as the stored dialect writes them: the type, id, label, a task's status and group.
const ZidurezMention = Mention.extend({
  addAttributes() {
    const text = (name) => ({ default: null, parseHTML: (el) => el.getAttribute(name), renderHTML: () => ({}) });
    return {
      id: { default: null, parseHTML: (el) => el.getAttribute('data-mention-id') || el.getAttribute('data-id'),
        renderHTML: () => ({}) },
      label: { default: null, parseHTML: (el) => el.getAttribute('data-label'), renderHTML: () => ({}) },
      mentionType: { default: 'document', parseHTML: (el) => el.getAttribute('data-mention-type') || 'document',
        renderHTML: () => ({}) },
      status: text('data-mention-status'),
      group: text('data-mention-group'),
      suggestionChar: { default: '@', parseHTML: (el) => el.getAttribute('data-mention-suggestion-char') || '@',
        renderHTML: () => ({}) },
    };
  },
  parseHTML() {
    return [{ tag: 'span[data-type="mention"]' }, { tag: 'span.mention-chip' }];
  },
  renderHTML({ node }) {
    const a = node.attrs;
    const type = a.mentionType || 'document';
    const task = type === 'task';
    const state = a.status || 'pending';
    const attrs = {};
    if (a.id) attrs['data-id'] = a.id;
    if (a.label) attrs['data-label'] = a.label;
    attrs['data-mention-suggestion-char'] = a.suggestionChar || '@';
    attrs['data-mention-type'] = type;
    if (task && a.status) attrs['data-mention-status'] = state;
    if (task && a.group) attrs['data-mention-group'] = a.group;
    const stateClass = state === 'in_progress' ? 'mention-status-in-progress'
      : state === 'completed' ? 'mention-status-completed' : 'mention-status-pending';
    attrs.class = task ? 'mention-chip ' + stateClass : 'mention-chip';
    if (a.id) attrs['data-mention-id'] = a.id;
    if (task && !a.status) attrs['data-mention-status'] = 'pending';
    attrs.role = 'link';
    attrs.tabindex = '0';
    // The stored accessible label is Spanish whatever the interface language.
    const noun = task ? 'tarea' : type === 'group' ? 'grupo de tareas' : type === 'sprint' ? 'sprint' : 'documento';
    attrs['aria-label'] = 'Abrir ' + noun + ': ' + (a.label || '');
    const glyph = task ? (TASK_GLYPHS[state] || '\u25CB') : (MENTION_GLYPHS[type] || MENTION_GLYPHS.document);
    const label = titleOf(type, a.id) || a.label || '';
    let text = glyph + ' ' + label;
    if (task && a.group) text += ' \u00B7 ' + a.group;
    return ['span', attrs, text];
  },
  renderText({ node }) {
    return (node.attrs.suggestionChar || '@') + (node.attrs.label || '');
  },
}).configure({
  suggestion: {
    char: '@',
    items: ({ query }) => mentionCandidates(query),
    render: () => menuRenderer('mention'),
    command: ({ editor: ed, range, props }) => {
      if (!isRecordId(props.id)) return;
      ed.chain().focus().insertContentAt(range, [
        { type: 'mention', attrs: { id: props.id, label: props.title, mentionType: props.type } },
        { type: 'text', text: ' ' },
      ]).run();
    },
  },
});

// A pasted mention of a kind this workspace has none of (a person, or one that names no kind) can
// be neither named nor opened here: it comes in as its text rather than as a chip that would pass
// for a document.
function pastedMentionsAsText(html) {
  if (!/mention/i.test(html)) return html;
  const doc = new DOMParser().parseFromString(html, 'text/html');
  let changed = false;
  for (const chip of doc.body.querySelectorAll('span[data-type="mention"], span.mention-chip')) {
    if (MENTION_KINDS.includes(chip.getAttribute('data-mention-type'))) continue;
    const label = chip.getAttribute('data-label');
    const text = label ? (chip.getAttribute('data-mention-suggestion-char') || '@') + label : chip.textContent;
    chip.replaceWith(doc.createTextNode(text));
    changed = true;
  }
  return changed ? doc.body.innerHTML : html;
}

// The projection's lists as the host sends them: the items the text's chips name, in "tasks",
// "documents", "taskGroups" (with "archived") and "sprints" (named by "name").
function listOf(key) {
  const list = projection && projection[key];
  return Array.isArray(list) ? list : [];
}

function idOf(entry) {
  return entry.id === undefined || entry.id === null ? '' : String(entry.id);
}

function titleOrDash(title, blankCounts) {
  if (title === undefined || title === null) return '\u2014';
  const text = String(title);
  return blankCounts && !text.trim() ? '\u2014' : text;
}

// What a chip can name: tasks not in the trash, documents, groups (archived too) and sprints.
// Built once per projection.
let mentionIndex = null;
function mentionsOf() {
  if (mentionIndex && mentionIndex.projection === projection) return mentionIndex;
  const named = new Map();
  for (const t of listOf('tasks')) {
    if (!t || typeof t !== 'object' || t.status === 'trash') continue;
    named.set('task:' + idOf(t), { title: titleOrDash(t.title, true) });
  }
  for (const d of listOf('documents')) {
    if (d && typeof d === 'object') named.set('document:' + idOf(d), { title: titleOrDash(d.title, true) });
  }
  for (const g of listOf('taskGroups')) {
    if (g && typeof g === 'object') named.set('group:' + idOf(g), { title: titleOrDash(g.title, false) });
  }
  for (const s of listOf('sprints')) {
    if (s && typeof s === 'object') named.set('sprint:' + idOf(s), { title: titleOrDash(s.name, false) });
  }
  mentionIndex = { projection, named };
  return mentionIndex;
}

function titleOf(type, id) {
  const found = mentionsOf().named.get(type + ':' + id);
  return found ? found.title : null;
}

function fold(text) {
  return String(text || '').toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '');
}

let mentionTab = 'all';
// What "@" offers: the host searches the workspace (every word of the query in the title and, for
// a task, its group's title; an empty query offers the most recently edited) and answers at most
// 20. A question the host refuses, or one a later keystroke overtook, offers nothing.
async function mentionCandidates(query) {
  if (!host || typeof window.zidurezMentions !== 'function') return [];
  let reply = null;
  try {
    reply = await window.zidurezMentions({ session: host.session, query: String(query || '').slice(0, 200), kind: mentionTab });
  } catch (e) {
    return [];
  }
  const items = reply && reply.accepted === true && Array.isArray(reply.items) ? reply.items : [];
  const out = [];
  for (const c of items) {
    if (!c || typeof c !== 'object' || !MENTION_KINDS.includes(c.type) || !isRecordId(c.id)) continue;
    const title = typeof c.title === 'string' ? c.title : '\u2014';
    const detail = typeof c.detail === 'string' && c.detail ? c.detail : null;
    out.push({ key: c.type + ':' + c.id, id: c.id, type: c.type, title, meta: detail || c.type });
    if (out.length >= 20) break;
  }
  return out;
}

// ---- slash commands ----------------------------------------------------------------------------------

const SLASH = [
  ['h1', () => t('Heading 1', 'Título 1'), (c) => c.toggleHeading({ level: 1 })],
  ['h2', () => t('Heading 2', 'Título 2'), (c) => c.toggleHeading({ level: 2 })],
  ['h3', () => t('Heading 3', 'Título 3'), (c) => c.toggleHeading({ level: 3 })],
  ['ul', () => t('Bulleted list', 'Lista'), (c) => c.toggleBulletList()],
  ['ol', () => t('Numbered list', 'Lista numerada'), (c) => c.toggleOrderedList()],
  ['task', () => t('Checklist', 'Lista de tareas'), (c) => c.toggleTaskList()],
  ['quote', () => t('Quote', 'Cita'), (c) => c.toggleBlockquote()],
  ['code', () => t('Code', 'Código'), (c) => c.toggleCodeBlock()],
  ['table', () => t('Table', 'Tabla'), (c) => c.insertTable({ rows: 3, cols: 3, withHeaderRow: true })],
  ['hr', () => t('Divider', 'Separador'), (c) => c.setHorizontalRule()],
];

// The page's menus now open, each with what places it again. Known by the objects themselves, not
// by anything in the document a stored text could also carry.
const openMenus = new Map();

// The part of the page a person sees, in viewport coordinates: the page's viewport less what the
// host says lies beyond the edges of the views around it.
let visibleArea = null;
function shownArea() {
  let top = 0;
  let bottom = window.innerHeight;
  if (visibleArea) {
    top = Math.max(top, visibleArea.top);
    bottom = Math.min(bottom, visibleArea.bottom);
  }
  return { top, bottom: Math.max(top, bottom) };
}

// Below the caret when the menu fits there, else above when it fits there, else on the side with
// more room and no shorter than 76 pixels; always inside what is shown.
function placeMenu(box, rect) {
  const area = shownArea();
  box.style.maxHeight = '';
  const wanted = box.offsetHeight;
  const caretTop = Math.min(rect.top, area.bottom);
  const caretBottom = Math.min(rect.bottom, area.bottom);
  const below = area.bottom - caretBottom - 4 - 8;
  const above = caretTop - area.top - 4 - 8;
  const down = wanted <= below || (wanted > above && below >= above);
  const height = Math.min(wanted, Math.max(down ? below : above, 76));
  box.style.maxHeight = height + 'px';
  const top = Math.max(down ? caretBottom + 4 : caretTop - 4 - height, area.top + 8);
  const width = box.offsetWidth;
  box.style.left = Math.max(8, Math.min(rect.left, window.innerWidth - width - 8)) + 'px';
  box.style.top = top + 'px';
}

function placeMenus() {
  openMenus.forEach((place) => place());
}
window.addEventListener('scroll', placeMenus, true);
window.addEventListener('resize', placeMenus);

// A small menu drawn by the page itself at the caret.
function menuRenderer(kind) {
  let box = null;
  let items = [];
  let selected = 0;
  let command = null;
  let caret = null;
  let owner = null;
  const place = () => {
    const rect = box && caret && caret();
    if (rect) placeMenu(box, rect);
  };
  const draw = (props) => {
    items = props.items || [];
    command = props.command;
    if (props.clientRect) caret = props.clientRect;
    if (props.editor) owner = props.editor;
    if (selected >= items.length) selected = 0;
    if (!box) {
      box = document.createElement('div');
      box.className = 'z-menu';
      document.body.appendChild(box);
      openMenus.set(box, place);
    }
    box.replaceChildren();
    if (kind === 'mention') {
      const tabs = document.createElement('div');
      tabs.className = 'z-menu-tabs';
      for (const [value, label] of [['all', t('All', 'Todo')], ['task', t('Tasks', 'Tareas')],
        ['document', t('Documents', 'Documentos')], ['group', t('Groups', 'Grupos')]]) {
        const tab = document.createElement('button');
        tab.type = 'button';
        tab.textContent = label;
        tab.className = value === mentionTab ? 'on' : '';
        tab.addEventListener('mousedown', (e) => {
          e.preventDefault();
          mentionTab = value;
          owner.commands.focus();
          owner.view.dispatch(owner.state.tr);
        });
        tabs.appendChild(tab);
      }
      box.appendChild(tabs);
    }
    if (!items.length) {
      const empty = document.createElement('div');
      empty.className = 'z-menu-empty';
      empty.textContent = t('Nothing found', 'Sin resultados');
      box.appendChild(empty);
    }
    let chosen = null;
    items.forEach((item, index) => {
      const row = document.createElement('div');
      row.className = 'z-menu-row' + (index === selected ? ' on' : '');
      row.textContent = item.title;
      row.addEventListener('mousedown', (e) => {
        e.preventDefault();
        command(item);
      });
      box.appendChild(row);
      if (index === selected) chosen = row;
    });
    place();
    if (chosen) chosen.scrollIntoView({ block: 'nearest' });
  };
  return {
    onStart: draw,
    onUpdate: draw,
    onKeyDown: ({ event }) => {
      if (!items.length) return false;
      if (event.key === 'ArrowDown') { selected = (selected + 1) % items.length; draw({ items, command }); return true; }
      if (event.key === 'ArrowUp') { selected = (selected + items.length - 1) % items.length; draw({ items, command }); return true; }
      if (event.key === 'Enter') { command(items[selected]); return true; }
      return false;
    },
    onExit: () => {
      if (box) {
        box.remove();
        openMenus.delete(box);
      }
      box = null;
    },
  };
}

const Slash = Extension.create({
  name: 'slash',
  addProseMirrorPlugins() {
    return [Suggestion({
      editor: this.editor,
      pluginKey: new PluginKey('slash'),
      char: '/',
      items: ({ query }) => SLASH.filter(([, label]) => !query || fold(label()).includes(fold(query)))
        .map(([id, label, run]) => ({ id, title: label(), run })),
      render: () => menuRenderer('slash'),
      command: ({ editor: ed, range, props }) => {
        props.run(ed.chain().focus().deleteRange(range)).run();
      },
    })];
  },
});

// ---- toolbar ------------------------------------------------------------------------------------------

// [id, what the button shows, command, its name, where it is offered]: everywhere, outside a table
// ('text') or inside one ('table'). The table's operations are the native editor's.
const TOOLS = [
  ['bold', () => 'B', (c) => c.toggleBold(), () => t('Bold', 'Negrita')],
  ['italic', () => 'I', (c) => c.toggleItalic(), () => t('Italic', 'Cursiva')],
  ['heading', () => 'H', (c) => c.toggleHeading({ level: 2 }), () => t('Heading', 'Título')],
  ['ul', () => '•', (c) => c.toggleBulletList(), () => t('Bulleted list', 'Lista'), 'text'],
  ['task', () => '☑', (c) => c.toggleTaskList(), () => t('Checklist', 'Lista de tareas'), 'text'],
  ['quote', () => '❝', (c) => c.toggleBlockquote(), () => t('Quote', 'Cita'), 'text'],
  ['code', () => '</>', (c) => c.toggleCodeBlock(), () => t('Code', 'Código'), 'text'],
  ['link', () => '↗', null, () => t('Link', 'Enlace'), 'text'],
  ['table', () => '▦', (c) => c.insertTable({ rows: 3, cols: 3, withHeaderRow: true }), () => t('Table', 'Tabla'), 'text'],
  ['addRowBefore', () => t('Row above', 'Fila arriba'), (c) => c.addRowBefore(),
    () => t('Insert row above', 'Insertar fila arriba'), 'table'],
  ['addRowAfter', () => t('Row below', 'Fila abajo'), (c) => c.addRowAfter(),
    () => t('Insert row below', 'Insertar fila abajo'), 'table'],
  ['addColumnBefore', () => t('Column left', 'Columna a la izquierda'), (c) => c.addColumnBefore(),
    () => t('Insert column left', 'Insertar columna a la izquierda'), 'table'],
  ['addColumnAfter', () => t('Column right', 'Columna a la derecha'), (c) => c.addColumnAfter(),
    () => t('Insert column right', 'Insertar columna a la derecha'), 'table'],
  ['deleteRow', () => t('Delete row', 'Eliminar fila'), (c) => c.deleteRow(),
    () => t('Delete row', 'Eliminar fila'), 'table'],
  ['deleteColumn', () => t('Delete column', 'Eliminar columna'), (c) => c.deleteColumn(),
    () => t('Delete column', 'Eliminar columna'), 'table'],
  ['toggleHeaderRow', () => t('Header row', 'Fila de encabezado'), (c) => c.toggleHeaderRow(),
    () => t('Header row', 'Fila de encabezado'), 'table'],
  ['toggleHeaderColumn', () => t('Header column', 'Columna de encabezado'), (c) => c.toggleHeaderColumn(),
    () => t('Header column', 'Columna de encabezado'), 'table'],
  ['deleteTable', () => t('Delete table', 'Eliminar tabla'), (c) => c.deleteTable(),
    () => t('Delete table', 'Eliminar tabla'), 'table'],
  ['outdent', () => '⇤', (c) => c.outdent(), () => t('Decrease indent', 'Reducir sangría')],
  ['indent', () => '⇥', (c) => c.indent(), () => t('Increase indent', 'Aumentar sangría')],
  ['undo', () => '↶', (c) => c.undo(), () => t('Undo', 'Deshacer')],
  ['redo', () => '↷', (c) => c.redo(), () => t('Redo', 'Rehacer')],
];

function runCommand(id, args) {
  if (!editor || !editable) return false;
  if (id === 'link') return args && typeof args === 'object' ? applyLink(args.href) : askLink();
  const tool = TOOLS.find(([key]) => key === id) || SLASH.find(([key]) => key === id);
  if (!tool || !tool[2]) return false;
  if (tool[4] === 'table' && !editor.isActive('table')) return false;
  return tool[2](editor.chain().focus()).run();
}

// Each button says what it does (tooltip and accessible name) and acts on a click, which a mouse,
// Enter and Space all give; a mouse press alone keeps the text's selection.
let toolbar = null;
function drawToolbar(root) {
  toolbar = document.createElement('div');
  toolbar.className = 'z-toolbar';
  toolbar.setAttribute('role', 'toolbar');
  for (const [id, , , , where] of TOOLS) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.tool = id;
    if (where === 'table') button.className = 'z-tool-text';
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', (e) => {
      e.preventDefault();
      runCommand(id);
    });
    toolbar.appendChild(button);
  }
  root.appendChild(toolbar);
  labelToolbar();
}

function labelToolbar() {
  if (!toolbar) return;
  toolbar.setAttribute('aria-label', t('Formatting', 'Formato'));
  for (const button of toolbar.children) {
    const tool = TOOLS.find(([key]) => key === button.dataset.tool);
    button.textContent = tool[1]();
    button.title = tool[3]();
    button.setAttribute('aria-label', tool[3]());
  }
}

// The caret in a table swaps the block tools for the table's operations, as the native editor's
// toolbar does; an operation that cannot apply where the caret is stays disabled.
function updateToolbar() {
  if (!toolbar || !editor) return;
  const inTable = editor.isActive('table');
  for (const button of toolbar.children) {
    const tool = TOOLS.find(([key]) => key === button.dataset.tool);
    const where = tool[4];
    button.hidden = (where === 'text' && inTable) || (where === 'table' && !inTable);
    if (where === 'table') {
      button.disabled = !inTable || !tool[2](editor.can().chain()).run();
      if (tool[0] === 'toggleHeaderRow' || tool[0] === 'toggleHeaderColumn')
        button.setAttribute('aria-pressed', String(inTable && headerOn(tool[0] === 'toggleHeaderRow')));
    }
  }
}

// Whether the table under the caret has its first row (or column) as headers.
function headerOn(row) {
  const { $from } = editor.state.selection;
  for (let depth = $from.depth; depth > 0; depth -= 1) {
    const node = $from.node(depth);
    if (node.type.name !== 'table') continue;
    const cells = [];
    if (row) node.firstChild?.forEach((cell) => cells.push(cell));
    else node.forEach((tableRow) => { if (tableRow.firstChild) cells.push(tableRow.firstChild); });
    return cells.length > 0 && cells.every((cell) => cell.type.name === 'tableHeader');
  }
  return false;
}

// ---- host functions -----------------------------------------------------------------------------------

function forMe(session) {
  return host && session === host.session;
}

window.zidurezInitialize = (session, init) => {
  if (host || !init || typeof init !== 'object') return { ok: false };
  host = { session, revision: init.revision, resourceId: init.resourceId, epoch: init.epoch };
  locale = init.locale === 'en' ? 'en' : 'es';
  document.documentElement.lang = locale;
  projection = init.projection && typeof init.projection === 'object' ? init.projection : {};
  const html = typeof init.html === 'string' ? init.html : '';
  const issues = [];
  // A stored text past the limit could never be saved: it opens read-only instead.
  if (html.length > MAX_HTML) issues.push('content:too-large');
  editable = init.enableWrite === true && issues.length === 0;
  const root = document.getElementById('root');
  if (!init.nativeChrome && editable) drawToolbar(root);
  const surface = document.createElement('main');
  root.appendChild(surface);
  editor = new Editor({
    element: surface,
    editable,
    content: issues.length ? '' : html,
    extensions: [
      StarterKit.configure({ link: false, trailingNode: false }),
      SafeLink.configure({ openOnClick: false, autolink: false, isAllowedUri: isKeptLink }),
      TableKit.configure({ table: { resizable: false } }),
      TaskList,
      StatefulTaskItem.configure({ nested: true }),
      ZidurezMention,
      Slash,
      TextStyle,
      Color,
      Indent,
      Placeholder.configure({ placeholder: () => t('Write, or type / for blocks', 'Escribe, o pulsa / para bloques') }),
    ],
    onUpdate: ({ editor: ed }) => {
      if (!editable) return;
      if (ed.getHTML().length > MAX_HTML) {
        ed.commands.undo();
        post({ type: 'pasteRejected', issues: ['content:too-large'] });
        return;
      }
      setDirty(true);
      if (changeTimer) clearTimeout(changeTimer);
      changeTimer = setTimeout(sendChange, 250);
    },
    editorProps: { transformPastedHTML: pastedMentionsAsText },
    onTransaction: () => updateToolbar(),
    onSelectionUpdate: () => sendState(),
    onFocus: () => sendState(),
    onBlur: () => sendState(),
  });
  // Escape belongs to what holds the editor, as a native editor leaves it (a dialog around the page
  // closes through its guard), unless a menu of the page is open: the menu closes on it instead.
  // Taken before the editor sees it, since the editor swallows every Escape.
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || event.defaultPrevented || event.isComposing) return;
    if (event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) return;
    if (openMenus.size) return;
    event.preventDefault();
    event.stopPropagation();
    post({ type: 'escape' });
  }, true);
  surface.addEventListener('click', (event) => {
    const chip = event.target.closest && event.target.closest('span.mention-chip, span[data-type="mention"]');
    if (!chip) return;
    const type = chip.getAttribute('data-mention-type') || 'document';
    const id = chip.getAttribute('data-mention-id') || chip.getAttribute('data-id') || '';
    if (MENTION_KINDS.includes(type) && isRecordId(id)) post({ type: 'open', id, mentionType: type });
  });
  updateToolbar();
  post({ type: 'ready', editable, issues });
  return { ok: true };
};

let lastState = '';
function sendState() {
  if (!editor || !editable) return;
  const active = [];
  for (const mark of ['bold', 'italic', 'strike', 'code']) if (editor.isActive(mark)) active.push(mark);
  if (editor.isActive('bulletList')) active.push('ul');
  if (editor.isActive('taskList')) active.push('task');
  if (editor.isActive('blockquote')) active.push('quote');
  if (editor.isActive('codeBlock')) active.push('code');
  let heading = 0;
  for (const level of [1, 2, 3]) if (editor.isActive('heading', { level })) heading = level;
  const disabled = [];
  if (!editor.can().undo()) disabled.push('undo');
  if (!editor.can().redo()) disabled.push('redo');
  const state = { type: 'state', active, disabled, heading, focused: editor.isFocused };
  const text = JSON.stringify(state);
  if (text === lastState) return;
  lastState = text;
  post(state);
}

window.zidurezSetTheme = (session, theme) => {
  if (!forMe(session)) return;
  document.documentElement.dataset.theme = theme;
  document.documentElement.classList.toggle('dark', String(theme).startsWith('dark'));
};

const PALETTE_VARS = {
  bg: '--p-bg', surface: '--p-surface', hover: '--p-hover', text: '--p-text', secondary: '--p-secondary',
  muted: '--p-muted', border: '--p-border', line: '--p-line', accent: '--p-accent', accentSoft: '--p-accent-soft',
};
window.zidurezSetPalette = (session, colors) => {
  if (!forMe(session) || !colors || typeof colors !== 'object') return;
  for (const [key, variable] of Object.entries(PALETTE_VARS)) {
    if (typeof colors[key] === 'string') document.documentElement.style.setProperty(variable, colors[key]);
  }
  if (typeof colors.bg === 'string') document.documentElement.style.background = colors.bg;
};

window.zidurezSetProjection = (session, value) => {
  if (!forMe(session) || !value || typeof value !== 'object') return;
  projection = value;
};

window.zidurezFocus = (session) => {
  if (forMe(session) && editor && editable) editor.commands.focus('end');
};

// A toolbar command of the host, or its answer to a page's question: "link" with {"href"}.
window.zidurezCommand = (session, id, args) => {
  if (forMe(session)) runCommand(String(id), args);
};

// The interface language changed in the application.
window.zidurezSetLocale = (session, value) => {
  if (!forMe(session)) return;
  const next = value === 'en' ? 'en' : 'es';
  if (next === locale) return;
  locale = next;
  document.documentElement.lang = locale;
  labelToolbar();
  // The placeholder is drawn again with the new state.
  if (editor) editor.view.dispatch(editor.state.tr.setMeta('addToHistory', false));
};

// What of the page the views around it leave visible (viewport coordinates), or null for all of it.
window.zidurezSetVisibleArea = (session, area) => {
  if (!forMe(session)) return;
  const number = (value) => typeof value === 'number' && Number.isFinite(value);
  visibleArea = area && number(area.top) && number(area.bottom) && area.top <= area.bottom
    ? { top: area.top, bottom: area.bottom } : null;
  placeMenus();
};

window.zidurezMenu = (session, action) => {
  if (!forMe(session) || !action) return;
  if (action.action === 'filter' && typeof action.value === 'string') mentionTab = action.value;
};

// Completes once every pending edit was handed to the host; tells the relay as well, since the host
// cannot await a promise.
window.zidurezFlush = (session) => {
  if (!forMe(session)) return Promise.resolve(false);
  if (changeTimer) {
    clearTimeout(changeTimer);
    sendChange();
  }
  const done = new Promise((resolve) => {
    flushWaiters.push(resolve);
    settleFlush();
  });
  return done.then((value) => {
    if (typeof window.zidurezFlushed === 'function') window.zidurezFlushed();
    return value;
  });
};
