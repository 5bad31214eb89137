// The built-in voice: espeak-ng, compiled to WebAssembly, in a worker of its
// own. It synthesises each text as it comes and posts its 16-bit mono PCM to
// the page, chunk by chunk, tagged with the text's generation (the page drops
// what a stop made old). Only the English voice data is downloaded: the rest
// of the library's data package stays zeros, never read.
import createEspeak from './espeak/espeak-ng.js';

let engine = null, lib = null, generation = 0;

async function englishPackage() {
  const [index, bytes] = await Promise.all([
    fetch('espeak/espeak-en.json').then((r) => r.json()),
    fetch('espeak/espeak-en.bin').then((r) => r.arrayBuffer()),
  ]);
  const whole = new Uint8Array(index.size);
  let from = 0;
  for (const [start, end] of index.ranges) {
    whole.set(new Uint8Array(bytes, from, end - start), start);
    from += end - start;
  }
  return whole.buffer;
}

const started = (async () => {
  const data = await englishPackage();
  lib = await createEspeak({ getPreloadedPackage: () => data, print: () => {}, printErr: () => {} });
  engine = new lib.eSpeakNGWorker();
  engine.set_voice('en');
  const deliver = lib.addFunction((wav, samples) => {
    if (samples > 0) {
      const pcm = lib.HEAP16.slice(wav >> 1, (wav >> 1) + samples);
      postMessage({ type: 'pcm', generation, pcm }, [pcm.buffer]);
    }
    return 0;
  }, 'iiii');
  return deliver;
})();

started.then(() => postMessage({ type: 'ready', rate: engine.get_samplerate() }),
  (err) => postMessage({ type: 'failed', why: 'espeak-ng could not start: ' + err }));

onmessage = async (e) => {
  const m = e.data;
  const deliver = await started;
  if (m.type === 'speak') {
    generation = m.generation;
    engine.synth_(m.text, deliver);
  } else if (m.type === 'set' && m.what === 'rate') {
    engine.set_rate(m.number);
  } else if (m.type === 'set' && m.what === 'voice') {
    engine.set_voice(m.text || 'en');
  }
};
