// The page: the module's view record shown in the canvas and in plain HTML
// controls. Every control sets the record through the module (the same
// option names as the address and quarvel-render), then the page repaints
// and writes the view back into the address; the controls only show the
// record, read back after every change.
'use strict';

const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
const bare = params.get('bare') === '1';
if (bare) document.body.classList.add('bare');

QuarvelModule().then(async (M) => {
  const call = {
    start: M.cwrap('webStart', 'string', ['number', 'number', 'number', 'number']),
    begin: M.cwrap('webBegin', null, ['number']),
    set: M.cwrap('webSet', 'number', ['string', 'string']),
    setScene: M.cwrap('webSetScene', 'number', ['string', 'string']),
    commit: M.cwrap('webCommit', 'string', []),
    width: M.cwrap('webWidth', 'number', []),
    height: M.cwrap('webHeight', 'number', []),
    paint: M.cwrap('webPaint', null, []),
    probe: M.cwrap('webProbe', 'string', ['number', 'number']),
    openModel: M.cwrap('webOpenModel', 'string', ['string', 'number', 'number']),
    finish: M.cwrap('webFinish', null, []),
    query: M.cwrap('webQuery', 'string', []),
    sceneText: M.cwrap('webSceneText', 'string', []),
    readout: M.cwrap('webReadout', 'string', []),
    probeLines: M.cwrap('webProbeLines', 'string', []),
    diagram: M.cwrap('webDiagram', 'string', []),
    legend: M.cwrap('webLegend', 'string', []),
    get: M.cwrap('webGet', 'number', ['string']),
    setTime: M.cwrap('webSetTime', null, ['number']),
    effectCount: M.cwrap('webEffectCount', 'number', []),
    effectLabel: M.cwrap('webEffectLabel', 'string', ['number']),
    effectOption: M.cwrap('webEffectOption', 'string', ['number']),
    effectBit: M.cwrap('webEffectBit', 'number', ['number']),
  };

  // The textures, handed over as the files' bytes.
  async function bytes(name) {
    try {
      const r = await fetch(name);
      return r.ok ? new Uint8Array(await r.arrayBuffer()) : new Uint8Array(0);
    } catch (e) {
      return new Uint8Array(0);
    }
  }
  const [objectTex, groundTex] = await Promise.all([bytes('object.tex'), bytes('grass.tex')]);
  const copy = (a) => { const p = M._malloc(Math.max(a.length, 1)); M.HEAPU8.set(a, p); return p; };
  const po = copy(objectTex), pg = copy(groundTex);
  const why = call.start(po, objectTex.length, pg, groundTex.length);
  M._free(po);
  M._free(pg);

  const canvas = $('picture');
  function showMessage(text) {
    const m = $('message');
    m.textContent = text; // plain text, whatever the address or the file held
    m.hidden = text === '';
    document.body.dataset.message = text;
  }
  if (why) { showMessage(why); return; }

  function paint() {
    const w = call.width(), h = call.height();
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      canvas.style.width = w + 'px';
      canvas.style.height = h + 'px';
    }
    // The diagram of the settings the picture starts from, as quarvel-render's.
    if (!bare) showDiagram(call.diagram());
    call.paint();
    document.body.dataset.view = call.query();
    // The words the picture carries, as text beside it for screen readers.
    for (const [id, text] of [['readout', call.readout()], ['probe-panel', call.probeLines()]]) {
      $(id).textContent = text;
      $(id).hidden = text === '';
    }
    showLegend(JSON.parse(call.legend()));
    showControls();
  }
  // The colour legend's words (the picture draws it), as text and a table of swatches.
  function showLegend(legend) {
    const box = $('legend');
    box.hidden = !legend;
    if (!legend) { box.replaceChildren(); return; }
    const cell = (tag, text) => { const c = document.createElement(tag); c.textContent = text; return c; };
    const row = (label, texts) => {
      const tr = document.createElement('tr');
      tr.append(cell('th', label), ...texts.map((t) => cell('td', t)));
      return tr;
    };
    const table = document.createElement('table');
    table.append(row('', legend.places.map((p) => p.where)), row('D', legend.places.map((p) => p.D)));
    if (legend.places[0].daylight) table.append(row('daylight', legend.places.map((p) => p.daylight)));
    for (const swatches of legend.rows) {
      const tr = row('', []);
      for (const s of swatches) {
        const td = cell('td', '');
        const swatch = cell('span', '');
        swatch.className = s.outside ? 'swatch outside' : 'swatch';
        if (!s.outside) swatch.style.background = s.colour;
        swatch.title = s.outside ? 'outside the band (drawn white)' : s.colour;
        td.append(swatch);
        tr.append(td);
      }
      table.append(tr);
    }
    if (legend.places[0].brightness) table.append(row('brightness', legend.places.map((p) => p.brightness)));
    const parts = [cell('p', legend.title), cell('p', legend.whose), table];
    if (legend.rows.some((r) => r.some((s) => s.outside))) parts.push(cell('p', 'outside the band (drawn white)'));
    for (const t of [legend.more, legend.formula, legend.theta]) if (t) parts.push(cell('p', t));
    box.replaceChildren(...parts);
  }
  // The spacetime diagram: the module's SVG document as it is, an image
  // (its text is never parsed into the page).
  let diagramText = '';
  function showDiagram(svg) {
    if (svg === diagramText) return;
    diagramText = svg;
    const image = $('diagram');
    if (image.src) URL.revokeObjectURL(image.src);
    image.src = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    image.hidden = false;
  }
  // The address as the view, written after every change.
  function writeAddress() {
    const q = call.query() + (bare ? '&bare=1' : '');
    history.replaceState(null, '', '?' + q);
  }
  // Options (name, value) into the record, all or none; then the picture.
  function change(options, fromStart, scene) {
    call.begin(fromStart ? 1 : 0);
    if (scene) call.setScene(scene.text, scene.name);
    for (const [name, value] of options) call.set(name, value);
    const error = call.commit();
    showMessage(error);
    if (!error) { paint(); writeAddress(); }
    else showControls();
    return !error;
  }

  // The effect switches of effects/'s table.
  const effects = [];
  for (let i = 0; i < call.effectCount(); ++i) {
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.id = 'effect-' + call.effectOption(i);
    label.append(box, ' ' + call.effectLabel(i));
    $('effects').append(label, document.createElement('br'));
    const option = call.effectOption(i), bit = call.effectBit(i);
    effects.push({ box, bit });
    box.addEventListener('change', () => change([[option, box.checked ? '1' : '0']]));
  }

  function showControls() {
    const speed = call.get('speed');
    $('speed').value = speed;
    $('speed-value').textContent = speed.toFixed(2);
    $('gamma').textContent = call.get('gamma').toFixed(3);
    if (document.activeElement !== $('time')) $('time').value = +call.get('time').toFixed(6);
    $('frame').value = call.get('frame') ? 'object' : 'world';
    $('object').value = ['lattice', 'sphere', 'model'][call.get('object')];
    $('detail').value = String(call.get('detail'));
    $('fog').checked = !!call.get('fog');
    $('texture').checked = !!call.get('texture');
    $('loop').checked = !!call.get('loop');
    $('readout-switch').checked = !!call.get('readout');
    $('legend-switch').checked = !!call.get('legend');
    $('clocks-switch').checked = !!call.get('clocks');
    $('rest-shape').checked = !!call.get('restShape');
    $('compare').value = ['off', 'measured', 'newtonian', 'rest'][call.get('compare')] || 'off';
    const bits = call.get('effects');
    for (const e of effects) e.box.checked = (bits & e.bit) !== 0;
  }

  // A click on the picture probes the pixel under it, as Ctrl and a click
  // does on the desktop: its numbers in the panel over the picture, its JSON
  // (quarvel-render --probe's line) on the page's body for whoever reads it.
  canvas.addEventListener('click', (e) => {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - box.left) * canvas.width / box.width);
    const y = Math.floor((e.clientY - box.top) * canvas.height / box.height);
    document.body.dataset.probe = call.probe(x, y);
    paint();
  });

  $('speed').addEventListener('input', () => change([['speed', $('speed').value]]));
  $('time').addEventListener('change', () => change([['time', $('time').value]]));
  for (const id of ['frame', 'object', 'detail'])
    $(id).addEventListener('change', () => change([[id, $(id).value]]));
  for (const id of ['fog', 'texture', 'loop'])
    $(id).addEventListener('change', () => change([[id, $(id).checked ? '1' : '0']]));
  $('rest-shape').addEventListener('change', () => change([['rest-shape', $('rest-shape').checked ? '1' : '0']]));
  $('clocks-switch').addEventListener('change', () => change([['clocks', $('clocks-switch').checked ? '1' : '0']]));
  $('compare').addEventListener('change', () => change([['compare', $('compare').value]]));
  $('readout-switch').addEventListener('change', () => change([['readout', $('readout-switch').checked ? '1' : '0']]));
  $('legend-switch').addEventListener('change', () => change([['legend', $('legend-switch').checked ? '1' : '0']]));

  // The clock: one unit of local time per 100 ms at rate 1, as the desktop's.
  let playing = false, last = 0;
  const rate = () => Number($('rate').value);
  function tick(now) {
    if (!playing) return;
    const ticks = Math.floor((now - last) / 100);
    if (ticks > 0) {
      last += ticks * 100;
      call.setTime(call.get('time') + ticks * rate());
      paint();
    }
    requestAnimationFrame(tick);
  }
  $('play').addEventListener('click', () => {
    playing = !playing;
    $('play').textContent = playing ? 'Pause' : 'Play';
    $('play').setAttribute('aria-pressed', String(playing));
    if (playing) { last = performance.now(); requestAnimationFrame(tick); } else writeAddress();
  });
  const step = (sign) => { call.setTime(call.get('time') + sign * rate()); paint(); writeAddress(); };
  $('step-back').addEventListener('click', () => step(-1));
  $('step-forward').addEventListener('click', () => step(1));

  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }
  $('save-picture').addEventListener('click', () => canvas.toBlob((b) => download(b, 'quarvel.png'), 'image/png'));
  $('save-scene').addEventListener('click', () =>
    download(new Blob([call.sceneText()], { type: 'application/json' }), 'quarvel.qsr'));
  $('open-scene').addEventListener('change', async () => {
    const file = $('open-scene').files[0];
    if (file) change([], true, { text: await file.text(), name: file.name });
    document.body.dataset.scene = file ? file.name : '';
  });

  // Open Model: the model file with the files it names beside it (an OBJ's
  // MTL, a glTF's buffers), read by the reader module, loaded the first
  // time, into the object.
  let reader = null;
  async function modelReader() {
    if (!reader) {
      await new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'model_reader.js';
        script.onload = resolve;
        script.onerror = reject;
        document.head.append(script);
      });
      const R = await QuarvelModelReader();
      reader = {
        R,
        add: R.cwrap('readerAddFile', null, ['string', 'number', 'number']),
        read: R.cwrap('readerRead', 'number', ['string']),
        result: R.cwrap('readerResult', 'number', []),
        size: R.cwrap('readerResultSize', 'number', []),
        error: R.cwrap('readerError', 'string', []),
      };
    }
    return reader;
  }
  const modelEndings = /[.](obj|gltf|glb|stl|ply)$/i;
  async function openModel(files) {
    const main = files.find((f) => modelEndings.test(f.name));
    if (!main) { showMessage('Open Model: none of the files is a model file (.obj, .gltf, .glb, .stl or .ply)'); return; }
    const r = await modelReader();
    for (const f of files) {
      const b = new Uint8Array(await f.arrayBuffer());
      const p = r.R._malloc(Math.max(b.length, 1));
      r.R.HEAPU8.set(b, p);
      r.add(f.name, p, b.length);
      r.R._free(p);
    }
    document.body.dataset.model = '';
    if (!r.read(main.name)) {
      showMessage('cannot read model "' + main.name + '": ' + r.error());
      document.body.dataset.model = 'refused';
      return;
    }
    const model = r.R.HEAPU8.slice(r.result(), r.result() + r.size());
    const p = copy(model);
    const error = call.openModel(main.name, p, model.length);
    M._free(p);
    showMessage(error);
    if (!error) {
      $('object').options[2].disabled = false;
      paint();
      writeAddress();
    }
    // Whoever waits for the model (a test) reads which one is shown.
    document.body.dataset.model = error ? 'refused' : main.name;
  }
  $('open-model').addEventListener('change', () => openModel([...$('open-model').files]));

  // The lessons of data/lessons/: each step's scene opens as a scene file.
  let lesson = null, stepIndex = 0;
  async function openLessonScene(name) {
    const r = await fetch('lessons/' + name);
    change([], true, { text: r.ok ? await r.text() : '', name });
  }
  function showStep(explain) {
    const s = lesson.steps[stepIndex];
    $('lesson-step').hidden = false;
    $('lesson-text').textContent = (stepIndex + 1) + ' / ' + lesson.steps.length + ': ' + (explain ? s.explain : s.predict);
    $('lesson-back').disabled = stepIndex === 0;
    $('lesson-next').disabled = stepIndex + 1 >= lesson.steps.length;
  }
  try {
    const list = await (await fetch('lessons/index.json')).json();
    for (const name of list) {
      const l = await (await fetch('lessons/' + name)).json();
      const o = document.createElement('option');
      o.value = name;
      o.textContent = l.title;
      $('lesson').append(o);
    }
  } catch (e) { /* the page works without its lessons */ }
  $('lesson').addEventListener('change', async () => {
    if (!$('lesson').value) { lesson = null; $('lesson-step').hidden = true; return; }
    lesson = await (await fetch('lessons/' + $('lesson').value)).json();
    stepIndex = 0;
    showStep(false);
  });
  $('lesson-show').addEventListener('click', async () => { await openLessonScene(lesson.steps[stepIndex].scene); showStep(true); });
  $('lesson-back').addEventListener('click', () => { if (stepIndex > 0) { --stepIndex; showStep(false); } });
  $('lesson-next').addEventListener('click', () => { if (stepIndex + 1 < lesson.steps.length) { ++stepIndex; showStep(false); } });

  // The address: a scene's JSON first (scene=), then quarvel-render's options.
  const pageOnly = ['bare', 'scene', 'bench'];
  const options = [];
  for (const [name, value] of params) if (!pageOnly.includes(name)) options.push([name, value]);
  const scene = params.has('scene') ? { text: params.get('scene'), name: 'the address' } : null;
  if (!change(options, true, scene)) paint();
  call.finish();
  // From the start of the page's loading (the document's time origin).
  document.body.dataset.firstPicture = performance.now().toFixed(1);
  // bench=N: N animation frames one after another, each finished, their
  // median time in milliseconds (bench/web reads it).
  const frames = Number(params.get('bench') || 0);
  if (frames > 0) {
    const times = [];
    for (let i = 0; i < frames; ++i) {
      const t0 = performance.now();
      call.setTime(call.get('time') + 1);
      paint();
      call.finish();
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    document.body.dataset.frameMs = times[Math.floor(times.length / 2)].toFixed(3);
  }
  document.body.dataset.ready = '1';
});
