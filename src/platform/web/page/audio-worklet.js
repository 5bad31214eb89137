// The sound device's last stage, on the browser's audio thread: plays the
// mixer's interleaved stereo blocks as they come. It reports every `report`
// frames what it has played and how much it had to play unfed (silence, when
// no block was there in time), so the page keeps the queue topped up and the
// mixer skips the time that went by unheard. The blocks it has played go back
// with the report, for the page to fill again: no array is made or dropped
// per block on either thread, so neither collects garbage for them (a major
// collection of their buffers held the page's thread for 60 ms on a loaded
// machine, and this realtime thread for up to 8).
class SkyrendFeed extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.report = options.processorOptions.report;
    this.blocks = [];
    // Played blocks, back to the page with the next report; the report and
    // its lists are kept, not remade, as this thread makes no garbage of its own.
    this.spent = [];
    this.buffers = [];
    this.message = { played: 0, unfed: 0, unfedBlocks: 0, firstSound: false, spent: this.spent };
    this.at = 0;           // frames of blocks[0] already played
    this.played = 0;       // frames of the mixer's played, in all
    this.unfed = 0;        // frames played unfed since the last report
    this.unfedBlocks = 0;  // render quanta with any unfed frame, since the last report
    this.sinceReport = 0;
    this.fed = false;      // unfed time counts only once the first block came
    this.firstSound = false;
    this.port.onmessage = (e) => { this.blocks.push(e.data); this.fed = true; };
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    const frames = left.length;
    let i = 0;
    while (i < frames && this.blocks.length) {
      const block = this.blocks[0];
      const n = Math.min(frames - i, block.length / 2 - this.at);
      for (let k = 0, o = this.at * 2; k < n; k++, o += 2) {
        left[i + k] = block[o];
        right[i + k] = block[o + 1];
        if (!this.firstSound && block[o] !== 0) this.firstSound = true;
      }
      i += n;
      this.at += n;
      this.played += n;
      if (this.at * 2 >= block.length) { this.spent.push(this.blocks.shift()); this.at = 0; }
    }
    if (i < frames && this.fed) {
      this.unfed += frames - i;
      this.unfedBlocks++;
    }
    this.sinceReport += frames;
    if (this.sinceReport >= this.report || (this.unfed && this.sinceReport >= 128)) {
      const m = this.message;
      m.played = this.played;
      m.unfed = this.unfed;
      m.unfedBlocks = this.unfedBlocks;
      m.firstSound = this.firstSound;
      for (const b of this.spent) this.buffers.push(b.buffer);
      this.port.postMessage(m, this.buffers);
      this.spent.length = 0;
      this.buffers.length = 0;
      this.sinceReport = 0;
      this.unfed = 0;
      this.unfedBlocks = 0;
    }
    return true;
  }
}
registerProcessor('skyrend-feed', SkyrendFeed);
