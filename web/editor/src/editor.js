// The web editor page. It edits one stored rich text in the client's dialect and talks to its host
// only through the relay's `window.zidurezPost` (one message at a time, numbered from 1; the number
// moves on only when the host accepted the message) and the functions it defines on `window`.
import { Editor, Extension, Node, mergeAttributes } from '@tiptap/core';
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
import './editor.css';

const MAX_HTML = 1000000;
const STATES = ['pending', 'in_progress', 'completed', 'cancelled'];
const MENTION_KINDS = ['task', 'document', 'group', 'sprint'];
// The ids records carry (server ids and temporary "tmp_" ids); anything else never leaves the page.
const RECORD_ID = /^[A-Za-z0-9_-]{1,128}$/;
const isRecordId = (id) => typeof id === 'string' && RECORD_ID.test(id);
const LINK_REL = 'noopener noreferrer nofollow';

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
});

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

// The projection's lists as the host sends them: "tasks", "documents", "taskGroups" (with
// "archived") and "sprints" (named by "name").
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

const editedAt = (entry) => (typeof entry.editedAt === 'number' && Number.isFinite(entry.editedAt) ? entry.editedAt : 0);

// What may be offered (newest edit first: tasks not in the trash, documents, groups not archived)
// and what a chip can name (those, archived groups and sprints). Built once per projection.
let mentionIndex = null;
function mentionsOf() {
  if (mentionIndex && mentionIndex.projection === projection) return mentionIndex;
  const groupTitles = new Map();
  for (const g of listOf('taskGroups')) if (g && typeof g === 'object') groupTitles.set(idOf(g), g.title);
  const offered = [];
  const named = new Map();
  for (const t of listOf('tasks')) {
    if (!t || typeof t !== 'object' || t.status === 'trash') continue;
    const group = t.groupId === undefined || t.groupId === null ? null : String(t.groupId);
    const detail = group !== null && groupTitles.has(group) ? String(groupTitles.get(group) ?? '') : null;
    offered.push({ type: 'task', id: idOf(t), title: titleOrDash(t.title, true), detail, editedAt: editedAt(t) });
  }
  for (const d of listOf('documents')) {
    if (!d || typeof d !== 'object') continue;
    offered.push({ type: 'document', id: idOf(d), title: titleOrDash(d.title, true), detail: null, editedAt: editedAt(d) });
  }
  const archived = [];
  for (const g of listOf('taskGroups')) {
    if (!g || typeof g !== 'object') continue;
    const candidate = { type: 'group', id: idOf(g), title: titleOrDash(g.title, false), detail: null, editedAt: 0 };
    if (g.archived === true) archived.push(candidate);
    else offered.push(Object.assign(candidate, { editedAt: editedAt(g) }));
  }
  offered.sort((a, b) => b.editedAt - a.editedAt);
  for (const c of offered) named.set(c.type + ':' + c.id, c);
  for (const c of archived) named.set('group:' + c.id, c);
  for (const s of listOf('sprints')) {
    if (!s || typeof s !== 'object') continue;
    named.set('sprint:' + idOf(s), { type: 'sprint', id: idOf(s), title: titleOrDash(s.name, false), detail: null });
  }
  mentionIndex = { projection, offered, named };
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
// Every word of the query must occur in the title (and, for a task, its group's title); an empty
// query offers the most recently edited. At most 20.
function mentionCandidates(query) {
  const tokens = fold(String(query || '').trim()).split(/\s+/).filter(Boolean);
  const out = [];
  for (const c of mentionsOf().offered) {
    if (mentionTab !== 'all' && mentionTab !== c.type) continue;
    if (!isRecordId(c.id)) continue;
    const text = fold(c.title + ' ' + (c.detail || ''));
    if (!tokens.every((token) => text.includes(token))) continue;
    out.push({ key: c.type + ':' + c.id, id: c.id, type: c.type, title: c.title, meta: c.detail || c.type });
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

// The page's menus now open. Known by the objects themselves, not by anything in the document a
// stored text could also carry.
const openMenus = new Set();

// A small menu drawn by the page itself under the caret.
function menuRenderer(kind) {
  let box = null;
  let items = [];
  let selected = 0;
  let command = null;
  const draw = (props) => {
    items = props.items || [];
    command = props.command;
    if (selected >= items.length) selected = 0;
    if (!box) {
      box = document.createElement('div');
      box.className = 'z-menu';
      document.body.appendChild(box);
      openMenus.add(box);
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
          props.editor.commands.focus();
          props.editor.view.dispatch(props.editor.state.tr);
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
    items.forEach((item, index) => {
      const row = document.createElement('div');
      row.className = 'z-menu-row' + (index === selected ? ' on' : '');
      row.textContent = item.title;
      row.addEventListener('mousedown', (e) => {
        e.preventDefault();
        command(item);
      });
      box.appendChild(row);
    });
    const rect = props.clientRect && props.clientRect();
    if (rect) {
      box.style.left = Math.max(4, Math.min(rect.left, window.innerWidth - 260)) + 'px';
      box.style.top = (rect.bottom + window.scrollY + 4) + 'px';
    }
  };
  return {
    onStart: draw,
    onUpdate: draw,
    onKeyDown: ({ event }) => {
      if (!items.length) return false;
      if (event.key === 'ArrowDown') { selected = (selected + 1) % items.length; draw({ items, command, clientRect: null }); return true; }
      if (event.key === 'ArrowUp') { selected = (selected + items.length - 1) % items.length; draw({ items, command, clientRect: null }); return true; }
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

const TOOLS = [
  ['bold', 'B', (c) => c.toggleBold(), () => t('Bold', 'Negrita')],
  ['italic', 'I', (c) => c.toggleItalic(), () => t('Italic', 'Cursiva')],
  ['heading', 'H', (c) => c.toggleHeading({ level: 2 }), () => t('Heading', 'Título')],
  ['ul', '•', (c) => c.toggleBulletList(), () => t('Bulleted list', 'Lista')],
  ['task', '☑', (c) => c.toggleTaskList(), () => t('Checklist', 'Lista de tareas')],
  ['quote', '❝', (c) => c.toggleBlockquote(), () => t('Quote', 'Cita')],
  ['code', '</>', (c) => c.toggleCodeBlock(), () => t('Code', 'Código')],
  ['table', '▦', (c) => c.insertTable({ rows: 3, cols: 3, withHeaderRow: true }), () => t('Table', 'Tabla')],
  ['outdent', '⇤', (c) => c.outdent(), () => t('Decrease indent', 'Reducir sangría')],
  ['indent', '⇥', (c) => c.indent(), () => t('Increase indent', 'Aumentar sangría')],
  ['undo', '↶', (c) => c.undo(), () => t('Undo', 'Deshacer')],
  ['redo', '↷', (c) => c.redo(), () => t('Redo', 'Rehacer')],
];

function runCommand(id) {
  if (!editor || !editable) return false;
  const tool = TOOLS.find(([key]) => key === id) || SLASH.find(([key]) => key === id);
  if (!tool) return false;
  return tool[2](editor.chain().focus()).run();
}

// Each button says what it does (tooltip and accessible name) and acts on a click, which a mouse,
// Enter and Space all give; a mouse press alone keeps the text's selection.
function drawToolbar(root) {
  const bar = document.createElement('div');
  bar.className = 'z-toolbar';
  bar.setAttribute('role', 'toolbar');
  bar.setAttribute('aria-label', t('Formatting', 'Formato'));
  for (const [id, glyph, , label] of TOOLS) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.tool = id;
    button.textContent = glyph;
    button.title = label();
    button.setAttribute('aria-label', label());
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', (e) => {
      e.preventDefault();
      runCommand(id);
    });
    bar.appendChild(button);
  }
  root.appendChild(bar);
}

// ---- host functions -----------------------------------------------------------------------------------

function forMe(session) {
  return host && session === host.session;
}

window.zidurezInitialize = (session, init) => {
  if (host || !init || typeof init !== 'object') return { ok: false };
  host = { session, revision: init.revision, resourceId: init.resourceId, epoch: init.epoch };
  locale = init.locale === 'en' ? 'en' : 'es';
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
      SafeLink.configure({ openOnClick: false, autolink: false }),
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

window.zidurezCommand = (session, id) => {
  if (forMe(session)) runCommand(String(id));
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
